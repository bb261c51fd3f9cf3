import { describe, expect, it } from 'vitest'
import { NOTICE_LIFETIME_MS, notice_at, notice_deadline, notice_set, type NoticeEntry } from './notice'

describe('notice', () => {
  it('a different text replaces the shown one and goes 4,200 ms after it was set', () => {
    const first = notice_set(null, 'Cargo added', undefined, 1_000)
    const second = notice_set(first, 'Cargo deleted', undefined, 3_000)
    expect(second).toEqual({ text: 'Cargo deleted', setAt: 3_000 })
    expect(notice_deadline(second)).toBe(3_000 + NOTICE_LIFETIME_MS)
    expect(notice_at(second, 7_199)).toBe(second)
    expect(notice_at(second, 7_200)).toBeNull()
  })

  it.each([
    { name: 'the same text keeps its deadline', text: 'Saved', params: undefined, extended: false },
    { name: 'the same text with other values is new', text: 'Saved', params: { p0: 2 }, extended: true },
  ])('$name', ({ text, params, extended }) => {
    const shown: NoticeEntry = { text: 'Saved', setAt: 0 }
    const next = notice_set(shown, text, params, 4_000)
    expect(next === shown).toBe(!extended)
    expect(notice_at(next, 4_300) !== null).toBe(extended)
  })
})
