import { describe, expect, it } from 'vitest'
import { read_field } from './MetricInput'

describe('what a typed number field sends', () => {
  it.each([
    { name: 'a metric number', typed: '12.5', want: { value: 12.5 } },
    { name: 'a decimal comma', typed: '12,5', want: { value: 12.5 } },
    { name: 'an emptied field', typed: '', want: { value: null } },
    { name: 'blanks only', typed: '  ', want: { value: null } },
    { name: 'an emptied required field sends nothing', typed: '', required: true, want: null },
    { name: 'an imperial length, in inches', typed: '10', system: 'imperial' as const, want: { value: 25.4 } },
    { name: 'letters send nothing without an unreadable value', typed: 'abc', want: null },
    { name: 'letters send the unreadable value', typed: 'abc', unreadable: Number.NaN, want: { value: Number.NaN } },
    { name: 'a lone sign sends the unreadable value', typed: '-', unreadable: Number.NaN, want: { value: Number.NaN } },
    { name: "the browser's bad input, shown as no text, is unreadable, not empty", typed: '', bad: true, unreadable: Number.NaN, want: { value: Number.NaN } },
    { name: "the browser's bad input sends nothing without an unreadable value", typed: '', bad: true, want: null },
  ])('$name', ({ typed, bad = false, system, required, unreadable, want }) =>
    expect(read_field(typed, bad, 'length', system ?? 'metric', { required, unreadableValue: unreadable })).toEqual(want),
  )
})
