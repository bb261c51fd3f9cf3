// One rule for cargo names on every road into the planner, and a cargo list that then exports whatever the
// names were: control characters, bidirectional overrides and line breaks never reach a row.
import { describe, expect, it } from 'vitest'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import type { CargoRow } from '../core/model'
import { decode_workspace_file, encode_workspace_file } from '../workspace/envelope'
import { append_history } from '../workspace/history'
import { cargo_csv_text, parse_csv } from './cargoCsv'
import { rows_to_cargo } from './cargoRows'
import type { ImportDraftItem } from './importDraft'
import { cargo_row_of } from './importReview'
import { import_project_json } from './projectFile'

// What each name holds, and the name every road keeps.
const NAMES: readonly [string, string][] = [
  ['Box\u0000A', 'BoxA'],
  ['\u001b[31mRed crate', '[31mRed crate'],
  ['Drum\u007f', 'Drum'],
  ['Pallet\u009b2J', 'Pallet2J'],
  ['\u202eexe.tnemmoc', 'exe.tnemmoc'],
  ['Two\nlines\r\nand\ta tab ', 'Two lines and a tab'],
]
const WANT = NAMES.map(([, clean]) => clean)

const dirtyRows = (): CargoRow[] => NAMES.map(([name], i) => row(`r${i}`, { name, note: `Note ${i}\u0000\nline two` }))

function dirtySnapshot() {
  const rows = dirtyRows()
  const p = project(rows)
  const plan = planOf(p, [at(rows[0]!, 1, 0, 0, 0, 1)], rows.slice(1).map((r) => ({ cargoId: r.id, instance: 1, reason: 'x' })))
  const history = append_history(undefined, { project: p, plan }, { project: { ...p, name: 'Job\u0000 two' }, plan }, 'Причина')
  const workspace = { ...workspaceOf([p], { [p.id]: plan }), catalog: [row('cat', { name: 'Template\u001b' })], histories: { [p.id]: history } }
  return snapshotOf(workspace)
}

const names = (rows: readonly Pick<CargoRow, 'name'>[]) => rows.map((r) => r.name)

const draftItem = (name: string, i: number): ImportDraftItem => ({
  key: `k${i}`,
  itemId: null,
  name,
  length: 50,
  width: 40,
  height: 30,
  quantity: 1,
  weight: null,
  maxTopLoad: null,
  shape: 'box',
  upright: null,
  stackable: null,
  floorOnly: null,
  note: 'a\u0000b',
  codes: [],
  sources: [],
  questions: [],
  suggestions: [],
  warnings: [],
})

describe('cargo names on every road in', () => {
  it.each([
    {
      road: 'a workspace file, its catalogue and its history included',
      read: async () => {
        const { snapshot } = await decode_workspace_file(await encode_workspace_file(dirtySnapshot(), {}))
        const entries = snapshot.workspace.histories!.p1!.entries
        expect(names(snapshot.workspace.catalog)).toEqual(['Template'])
        expect(entries.map((e) => e.project.name)).toEqual(['Job', 'Job two'])
        for (const entry of entries) expect(names(entry.project.cargo)).toEqual(WANT)
        expect(snapshot.workspace.projects[0]!.cargo[0]!.note).toBe('Note 0\nline two')
        return snapshot.workspace.projects[0]!.cargo
      },
    },
    {
      road: 'a project file with its history',
      read: async () => {
        const { workspace } = dirtySnapshot()
        const text = JSON.stringify({ schemaVersion: 1, project: workspace.projects[0], plan: workspace.plans.p1, history: workspace.histories!.p1 })
        const read = await import_project_json({ size: text.length, text: async () => text }, { randomUUID: () => 'new-id', now: () => 0 })
        // The plan made for the project as stored stays its plan.
        expect(read.plan?.placements).toHaveLength(1)
        for (const entry of read.history!.entries) expect(names(entry.project.cargo)).toEqual(WANT)
        return read.project.cargo
      },
    },
    {
      road: 'a cargo table',
      read: async () => rows_to_cargo([['name', 'length_cm', 'width_cm', 'height_cm', 'quantity'], ...NAMES.map(([name]) => [name, '10', '10', '10', '1'])]),
    },
    {
      road: 'a reviewed document import',
      read: async () => NAMES.map(([name], i) => cargo_row_of(draftItem(name, i), { upright: true, stackable: true, floorOnly: false }, i)),
    },
  ])('$road', async ({ read }) => {
    const rows = await read()
    expect(names(rows)).toEqual(WANT)
    // Every name and note of the rows now exports as one clean cell: what the shell refuses in a CSV file is gone.
    const csv = cargo_csv_text(rows)
    expect(csv).not.toMatch(/[\u0000-\u0009\u000b\u000c\u000e-\u001f\u007f-\u009f\u202a-\u202e]/)
    expect(parse_csv(csv).slice(1).map((cells) => cells[0])).toEqual(WANT)
  })

  it('keeps a stored name of control characters alone readable, as the replacement character', async () => {
    const rows = [row('a', { name: '\u0000\u001b' })]
    const p = project(rows)
    const { snapshot } = await decode_workspace_file(await encode_workspace_file(snapshotOf(workspaceOf([p])), {}))
    expect(names(snapshot.workspace.projects[0]!.cargo)).toEqual(['\uFFFD'])
  })

  it('leaves a workspace of clean names as it was read', async () => {
    const clean = snapshotOf(workspaceOf([project([row('a', { name: 'Crate «A» — 1/2' })])]))
    const { snapshot } = await decode_workspace_file(await encode_workspace_file(clean, {}))
    expect(snapshot.workspace).toEqual(clean.workspace)
  })
})
