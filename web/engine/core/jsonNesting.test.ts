import { describe, expect, it } from 'vitest'
import { json_nesting_exceeds, MAX_JSON_NESTING } from './jsonNesting'

const nested = (levels: number) => '{"a":'.repeat(levels) + '1' + '}'.repeat(levels)

describe('json_nesting_exceeds', () => {
  it.each([
    { name: 'a flat value', text: '{"a":1,"b":[1,2]}', want: false },
    { name: 'exactly the limit', text: nested(MAX_JSON_NESTING), want: false },
    { name: 'one level past the limit', text: nested(MAX_JSON_NESTING + 1), want: true },
    { name: 'arrays count like objects', text: '['.repeat(MAX_JSON_NESTING + 1) + ']'.repeat(MAX_JSON_NESTING + 1), want: true },
    { name: 'brackets inside strings do not count', text: `{"a":"${'['.repeat(500)}"}`, want: false },
    { name: 'an escaped quote does not end the string', text: `{"a":"\\"${'{'.repeat(500)}"}`, want: false },
    { name: 'siblings do not add up', text: `[${Array.from({ length: 300 }, () => '[1]').join(',')}]`, want: false },
  ])('$name', ({ text, want }) => expect(json_nesting_exceeds(text)).toBe(want))

  it('reads a hundred thousand levels without recursion', () => {
    expect(json_nesting_exceeds(nested(100_000))).toBe(true)
  })
})
