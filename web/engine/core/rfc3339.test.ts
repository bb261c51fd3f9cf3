import { describe, expect, it } from 'vitest'
import { format_rfc3339_utc, is_calendar_date, parse_rfc3339 } from './rfc3339'

describe('parse_rfc3339', () => {
  it.each([
    { text: '2026-01-02T03:04:05Z', ms: Date.UTC(2026, 0, 2, 3, 4, 5) },
    { text: '2026-01-02T03:04:05.123456Z', ms: Date.UTC(2026, 0, 2, 3, 4, 5, 123) },
    { text: '2026-01-02t03:04:05.5z', ms: Date.UTC(2026, 0, 2, 3, 4, 5, 500) },
    { text: '2026-01-02T05:04:05+02:00', ms: Date.UTC(2026, 0, 2, 3, 4, 5) },
    { text: '2026-01-01T23:30:00-04:30', ms: Date.UTC(2026, 0, 2, 4, 0, 0) },
    { text: '2024-02-29T00:00:00Z', ms: Date.UTC(2024, 1, 29) },
    { text: '2016-12-31T23:59:60Z', ms: Date.UTC(2017, 0, 1) },
  ])('reads $text', ({ text, ms }) => {
    const parsed = parse_rfc3339(text)
    expect(parsed!.epochMs).toBe(ms)
  })

  it('keeps years below 100 as written', () => {
    expect(new Date(parse_rfc3339('0050-06-01T00:00:00Z')!.epochMs).getUTCFullYear()).toBe(50)
  })

  it.each([
    '2026-01-02',
    '2026-01-02T03:04Z',
    '2026-01-02 03:04:05Z',
    '2026-01-02T03:04:05',
    '2026-02-30T00:00:00Z',
    '2023-02-29T00:00:00Z',
    '2026-13-01T00:00:00Z',
    '2026-01-02T24:00:00Z',
    '2026-01-02T03:60:00Z',
    '2026-01-02T12:59:60Z',
    '2026-01-02T03:04:05+0200',
    '2026-01-02T03:04:05+24:00',
    '2026-01-02T03:04:05.Z',
    '+002026-01-02T03:04:05Z',
    ' 2026-01-02T03:04:05Z',
    'Fri, 02 Jan 2026 03:04:05 GMT',
    1735787045000,
  ])('refuses %s', (text) => {
    expect(parse_rfc3339(text)).toBeNull()
  })

  it('writes UTC instants that it reads back', () => {
    const ms = Date.UTC(2026, 9, 31, 12, 0, 0, 7)
    expect(format_rfc3339_utc(ms)).toBe('2026-10-31T12:00:00.007Z')
    expect(parse_rfc3339(format_rfc3339_utc(ms))!.epochMs).toBe(ms)
  })

  it('checks calendar dates', () => {
    expect(is_calendar_date('2026-10-31')).toBe(true)
    expect(is_calendar_date('2026-11-31')).toBe(false)
    expect(is_calendar_date('2026-1-31')).toBe(false)
  })
})
