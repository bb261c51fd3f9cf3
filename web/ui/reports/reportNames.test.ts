import { describe, expect, it } from 'vitest'
import { escape_markup } from './markup'
import { report_file_name } from './reportNames'

describe('report_file_name', () => {
  it.each([
    { name: 'no reference', reference: '', want: 'Stowra-loading-plan.pdf' },
    { name: 'blanks only', reference: '   ', want: 'Stowra-loading-plan.pdf' },
    { name: 'a path separator', reference: 'PO/2026\\7', want: 'PO-2026-7-loading-plan.pdf' },
    { name: 'a long reference, kept whole up to the name limit', reference: 'R'.repeat(100), want: `${'R'.repeat(100)}-loading-plan.pdf` },
  ])('$name', ({ reference, want }) => expect(report_file_name({ reference }, '-loading-plan.pdf')).toBe(want))

  it('never exceeds 160 characters', () => expect(report_file_name({ reference: 'x'.repeat(400) }, '-loading-instructions.pdf')).toHaveLength(160))
})

describe('escape_markup', () => {
  it.each([
    { text: '<Bolts & Nuts>', want: '&lt;Bolts &amp; Nuts&gt;' },
    { text: `"quoted" 'single'`, want: '&quot;quoted&quot; &#39;single&#39;' },
    { text: 'bell\u0007end', want: 'bellend' },
  ])('$text', ({ text, want }) => expect(escape_markup(text)).toBe(want))
})
