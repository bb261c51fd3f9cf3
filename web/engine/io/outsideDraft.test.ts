import { describe, expect, it } from 'vitest'
import { read_outside_draft } from './outsideDraft'

const item = {
  itemId: 'A-1',
  name: 'Drum',
  length: { value: 600, unit: 'mm' },
  width: { value: 600, unit: 'mm' },
  height: { value: 0.9, unit: 'm' },
  quantity: 2,
  weight: { value: 100, unit: 'lb' },
  shape: 'cylinder',
  upright: true,
  stackable: null,
  floorOnly: false,
  maxTopLoad: null,
  note: 'line one\nline two',
  codes: [{ scheme: 'gtin', value: '4006381333931' }],
  evidence: [{ field: 'weight', kind: 'quote', page: 3, quote: '100 lb' }],
  suggestions: [],
  questions: [],
}
const file = (change: Record<string, unknown> = {}, itemChange: Record<string, unknown> = {}) => ({
  format: 'stowra-agent-proposal',
  schemaVersion: 1,
  producedAt: '2026-12-15T10:00:00+01:00',
  producer: { name: 'agent', version: null },
  source: { kind: 'agent', name: null, language: 'de', digest: null },
  items: [{ ...item, ...itemChange }],
  notes: ['from the supplier'],
  shipment: { totalMass: { value: 200, unit: 'lb' } },
  ...change,
})
const bytes = (value: unknown, prefix = '') => new TextEncoder().encode(prefix + JSON.stringify(value))

describe('read_outside_draft', () => {
  it('converts every size to cm and every mass to kg, keeping the quotations unverified', () => {
    const result = read_outside_draft(bytes(file(), '\uFEFF'), 'draft.json')
    if (!('draft' in result)) throw new Error(JSON.stringify(result))
    const { draft } = result
    expect(draft).toMatchObject({ origin: 'proposal', sourceKind: 'agent', sourceName: 'draft.json', summary: '', notes: ['from the supplier'], shipmentMassKg: 90.718 })
    expect(draft.items[0]).toMatchObject({ key: 'row-1', length: 60, width: 60, height: 90, weight: 45.359, stackable: null })
    expect(draft.items[0]!.sources).toEqual([{ field: 'weight', kind: 'quote', page: 3, quote: '100 lb', verified: false }])
    expect(draft.items[0]!.warnings).toEqual([
      'Значения переведены в см и кг. Сверьте их с единицами источника.',
      'Источники внешнего черновика приложение не проверяет. Сверьте их с документом.',
      'Перед импортом проверьте ориентацию и штабелируемость.',
    ])
  })

  it.each([
    { name: 'a file over 1,000,000 bytes', data: new Uint8Array(1_000_001).fill(0x20), failure: { code: 'proposal_too_large' } },
    { name: 'text that is no JSON', data: new TextEncoder().encode('{items:'), failure: { code: 'proposal_not_json' } },
    { name: 'a GTIN with a wrong check digit', data: bytes(file({}, { codes: [{ scheme: 'gtin', value: '4006381333932' }] })), failure: { code: 'proposal_invalid', issues: ['items.0.codes.0: custom'] } },
    { name: 'a cylinder wider than long', data: bytes(file({}, { width: { value: 700, unit: 'mm' } })), failure: { code: 'proposal_invalid', issues: ['items.0: custom'] } },
    { name: 'an extra member at the root', data: bytes(file({ run: 'x' })), failure: { code: 'proposal_invalid', issues: ['(root): unrecognized_keys'] } },
    { name: 'a bidirectional control in a note', data: bytes(file({ notes: ['a\u202eb'] })), failure: { code: 'proposal_invalid', issues: ['notes.0: custom'] } },
  ])('refuses $name', ({ data, failure }) => {
    expect(read_outside_draft(data, 'draft.json')).toEqual({ failure })
  })
})
