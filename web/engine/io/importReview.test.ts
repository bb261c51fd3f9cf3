import { describe, expect, it } from 'vitest'
import { training_project } from '../core/records'
import { validate_project } from '../core/validate'
import type { ImportDraft, ImportDraftItem } from './importDraft'
import { build_import_preview, cargo_row_of, initial_decisions, preview_matches, taken_rows } from './importReview'

const item = (key: string, change: Partial<ImportDraftItem> = {}): ImportDraftItem => ({
  key,
  itemId: null,
  name: `Crate ${key}`,
  length: 120,
  width: 80,
  height: 90,
  quantity: 2,
  weight: 35.5,
  maxTopLoad: null,
  shape: 'box',
  upright: true,
  stackable: false,
  floorOnly: null,
  note: '',
  codes: [],
  sources: [{ field: 'name', kind: 'quote', page: 1, quote: `Crate ${key}`, verified: true }],
  questions: [],
  suggestions: [],
  warnings: [],
  ...change,
})

const draft = (items: ImportDraftItem[]): ImportDraft => ({ origin: 'document', sourceKind: 'document', sourceName: 'list.pdf', summary: '', notes: [], shipmentMassKg: null, items })

const project = training_project(Date.UTC(2026, 11, 15))
const catalog = [project.cargo[0]!]

describe('the import review', () => {
  it('adds the accepted complete rows after the project’s own, as valid cargo rows', () => {
    const preview = build_import_preview(
      draft([
        item('a'),
        item('b'),
        item('c', { shape: 'cylinder', length: 60, width: 60, upright: null, stackable: null, maxTopLoad: 200 }),
        item('d', { height: null }),
      ]),
      project,
      catalog,
    )
    const start = initial_decisions(preview)
    const decisions = { ...start, b: { ...start.b!, choice: 'skip' as const }, d: { ...start.d!, choice: 'new' as const } }
    const taken = taken_rows(preview, decisions)
    const cargo = [...project.cargo, ...taken.map(({ row, decision }, i) => cargo_row_of(row.item, decision.rules, project.cargo.length + i))]
    expect(cargo.slice(0, project.cargo.length)).toEqual(project.cargo)
    const added = cargo.slice(project.cargo.length)
    // The skipped row stays out, and so does the row without a height even when marked accepted.
    expect(added.map((row) => row.name)).toEqual(['Crate a', 'Crate c'])
    expect(added[0]).toMatchObject({ length: 120, width: 80, height: 90, quantity: 2, weight: 35.5, upright: true, stackable: false, floorOnly: false })
    expect(added[0]).not.toHaveProperty('maxTopLoad')
    expect(added[1]).toMatchObject({ shape: 'cylinder', width: 60, maxTopLoad: 200, upright: true, stackable: false })
    expect(new Set(cargo.map((row) => row.id)).size).toBe(cargo.length)
    expect(validate_project({ ...project, cargo })).toEqual([])
  })

  it('starts with complete rows accepted and incomplete ones skipped, and marks unquoted scans', () => {
    const scan = { field: 'name' as const, kind: 'quote' as const, page: 2, quote: 'Crate', verified: false }
    const preview = build_import_preview(draft([item('a'), item('b', { name: ' ' }), item('c', { sources: [scan] })]), project, catalog)
    expect(Object.values(initial_decisions(preview)).map((d) => d.choice)).toEqual(['new', 'skip', 'new'])
    expect(preview.rows.map((row) => row.unverified)).toEqual([false, false, true])
  })

  it.each([
    { name: 'all stated', rules: { upright: false, stackable: true, floorOnly: true }, open: [], start: { upright: false, stackable: true, floorOnly: true } },
    { name: 'none stated', rules: { upright: null, stackable: null, floorOnly: null }, open: ['upright', 'stackable', 'floorOnly'], start: { upright: true, stackable: false, floorOnly: false } },
    { name: 'only stacking open', rules: { upright: false, stackable: null, floorOnly: true }, open: ['stackable'], start: { upright: false, stackable: false, floorOnly: true } },
  ])('leaves the rules the document did not state to the person, starting cautious: $name', ({ rules, open, start }) => {
    const preview = build_import_preview(draft([item('a', rules)]), project, catalog)
    expect(preview.rows[0]!.openRules).toEqual(open)
    expect(initial_decisions(preview).a!.rules).toEqual(start)
    const [taken] = taken_rows(preview, initial_decisions(preview))
    expect(cargo_row_of(taken!.row.item, taken!.decision.rules, 0)).toMatchObject(start)
  })

  it('offers the suggested packages that are in the catalogue, in the draft’s order', () => {
    const [first, second] = [{ ...project.cargo[0]!, id: 'p1' }, { ...project.cargo[0]!, id: 'p2', name: 'Other' }]
    const suggestions = [{ packageId: 'gone', reason: 'code' as const }, { packageId: second!.id, reason: 'name' as const }, { packageId: first!.id, reason: 'code' as const }]
    const preview = build_import_preview(draft([item('a', { suggestions }), item('b')]), project, [first!, second!])
    expect(preview.rows.map((row) => row.suggested.map((p) => p.id))).toEqual([[second!.id, first!.id], []])
  })

  it.each([
    { name: 'another project is open', project: { ...project, id: 'another' }, catalog, matches: false },
    { name: 'the cargo list changed', project: { ...project, cargo: project.cargo.slice(1) }, catalog, matches: false },
    { name: 'a row was edited', project: { ...project, cargo: [{ ...project.cargo[0]!, quantity: 7 }, ...project.cargo.slice(1)] }, catalog, matches: false },
    { name: 'the catalogue changed', project, catalog: [], matches: false },
    { name: 'only the project name changed', project: { ...project, name: 'Renamed' }, catalog, matches: true },
  ])('still matches when $name: $matches', (now) => {
    const preview = build_import_preview(draft([item('a')]), project, catalog)
    expect(preview_matches(preview, now.project, now.catalog)).toBe(now.matches)
  })
})
