import { describe, expect, it } from 'vitest'
import { displayFileName } from './displayFileName'

describe('displayFileName', () => {
  it.each([
    { why: 'absent', input: undefined, want: undefined },
    { why: 'empty', input: '', want: undefined },
    { why: 'a Unix path keeps its last part', input: '/home/anna/plans/Van 3.stowra', want: 'Van 3.stowra' },
    { why: 'a Windows path keeps its last part', input: 'C:\\Users\\anna\\load.json', want: 'load.json' },
    { why: 'a path ending in a separator', input: '/home/anna/plans/', want: undefined },
    { why: 'only invisible characters', input: '\u200B\u202E\uFEFF', want: undefined },
    { why: 'a direction override and controls are removed', input: 'inv\u202Eoice\u0007.stowra', want: 'invoice.stowra' },
    { why: 'surrounding blanks are trimmed', input: '  plan.stowra  ', want: 'plan.stowra' },
    { why: 'a dot name', input: 'a/..', want: undefined },
    { why: '64 characters stay whole', input: 'a'.repeat(57) + '.stowra', want: 'a'.repeat(57) + '.stowra' },
    { why: '100 characters with a 7-character extension', input: 'b'.repeat(93) + '.stowra', want: 'b'.repeat(56) + '….stowra' },
    { why: 'an extension over 14 characters is not kept', input: 'c'.repeat(60) + '.' + 'x'.repeat(20), want: 'c'.repeat(60) + '.xx…' },
    { why: 'a leading dot is no extension', input: '.' + 'd'.repeat(70), want: '.' + 'd'.repeat(62) + '…' },
  ])('$why', ({ input, want }) => {
    const shown = displayFileName(input)
    expect(shown).toBe(want)
    if (shown) expect(Array.from(shown).length).toBeLessThanOrEqual(64)
  })
})
