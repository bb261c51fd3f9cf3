import { describe, expect, it } from 'vitest'
import { escape_markup } from './markup'
import { printed_project, report_file_name } from './reportNames'
import { palletRow, project, row } from '../../tests/planner/fixtures'
import { new_securing_case } from '../../engine/core/securingRecord'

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

describe('printed_project', () => {
  it('puts every name on one line and keeps the notes\' lines', () => {
    const pallet = palletRow()
    pallet.pallet!.items[0]!.cargo = { ...pallet.pallet!.items[0]!.cargo, name: 'Carton\r\nA' }
    const job = project([row('a', { name: 'Pump\nunit', note: 'Keep dry.\nUpright.' }), pallet], {
      name: 'Hall\u20283',
      reference: 'PO\r7',
      origin: 'Riga\u0085port',
      destination: 'Oslo',
      securing: { version: 1, epoch: 'e', cases: [{ ...new_securing_case('a:1'), name: 'Front\u000Bstrap' }] },
    })
    job.equipment = { ...job.equipment, name: 'Body\u000Cone' }
    const printed = printed_project(job)
    expect([printed.name, printed.reference, printed.origin, printed.destination, printed.equipment.name]).toEqual(['Hall 3', 'PO 7', 'Riga port', 'Oslo', 'Body one'])
    expect(printed.cargo[0]).toMatchObject({ name: 'Pump unit', note: 'Keep dry.\nUpright.' })
    expect(printed.cargo[1]!.pallet!.items[0]!.cargo.name).toBe('Carton A')
    expect(printed.securing!.cases[0]!.name).toBe('Front strap')
    expect(job.cargo[0]!.name).toBe('Pump\nunit')
  })

  it('keeps the records whose names had no line break', () => {
    const job = project([row('a'), palletRow()])
    const printed = printed_project(job)
    expect(printed.cargo[0]).toBe(job.cargo[0])
    expect(printed.cargo[1]).toBe(job.cargo[1])
    expect(printed.equipment).toBe(job.equipment)
  })
})
