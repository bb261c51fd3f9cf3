import { describe, expect, it } from 'vitest'
import { MAX_CATALOG_ROWS } from '../../engine/core/limits'
import { training_project } from '../../engine/core/records'
import { validate_project } from '../../engine/core/validate'
import type { ImportDraftItem } from '../../engine/io/importDraft'
import { build_import_preview, initial_decisions, type ReviewChoice } from '../../engine/io/importReview'
import { reviewed_import } from './reviewedImport'

const project = training_project(Date.UTC(2026, 11, 15))
const pack = { ...project.cargo[0]!, id: 'pack-1', name: 'Catalogue crate', length: 110, width: 70, height: 60, quantity: 9, stackable: true }
const catalog = [pack]

const item: ImportDraftItem = {
  key: 'a',
  itemId: null,
  name: 'Read crate',
  length: 120,
  width: 80,
  height: 90,
  quantity: 4,
  weight: 30,
  maxTopLoad: null,
  shape: 'box',
  upright: null,
  stackable: null,
  floorOnly: false,
  note: '',
  codes: [],
  sources: [],
  questions: [],
  suggestions: [{ packageId: pack.id, reason: 'code' }],
  warnings: [],
}

function applied(choice: ReviewChoice, catalogue = catalog) {
  const preview = build_import_preview({ origin: 'proposal', sourceKind: 'agent', sourceName: 'd.json', summary: '', notes: [], shipmentMassKg: null, items: [item] }, project, catalogue)
  const start = initial_decisions(preview)
  return reviewed_import(preview, { a: { ...start.a!, choice, rules: { ...start.a!.rules, stackable: true } } }, project, catalogue)
}

describe('an applied import review', () => {
  it.each([
    { name: 'a catalogue package', choice: { packageId: pack.id }, row: { name: 'Catalogue crate', length: 110, height: 60, quantity: 4, stackable: true }, saved: null },
    { name: 'a new row', choice: 'new' as const, row: { name: 'Read crate', length: 120, height: 90, quantity: 4, stackable: true, upright: true }, saved: null },
    { name: 'a new row saved to the catalogue', choice: 'new-catalog' as const, row: { name: 'Read crate', length: 120, quantity: 4, stackable: true }, saved: { name: 'Read crate', length: 120, quantity: 4, stackable: true } },
    { name: 'skip', choice: 'skip' as const, row: null, saved: null },
  ])('$name', ({ choice, row, saved }) => {
    const result = applied(choice)
    if ('catalogueFull' in result) throw new Error('the catalogue has room')
    expect(result.cargo.slice(0, project.cargo.length)).toEqual(project.cargo)
    const added = result.cargo.slice(project.cargo.length)
    expect(added).toEqual(row ? [expect.objectContaining(row)] : [])
    expect(result.catalog).toEqual(saved ? [pack, expect.objectContaining(saved)] : null)
    // A copy never shares its id with the package, the project's rows or the catalogue copy.
    const ids = [...result.cargo, ...(result.catalog ?? catalog)].map((r) => r.id)
    expect(new Set(ids).size).toBe(ids.length)
    expect(validate_project({ ...project, cargo: result.cargo })).toEqual([])
  })

  it('refuses to save to a full catalogue instead of leaving the row out of it', () => {
    const full = Array.from({ length: MAX_CATALOG_ROWS }, (_, i) => ({ ...pack, id: `p${i}`, name: `Package ${i}` }))
    expect(applied('new-catalog', full)).toEqual({ catalogueFull: true })
    expect(applied('new', full)).not.toHaveProperty('catalogueFull')
  })
})
