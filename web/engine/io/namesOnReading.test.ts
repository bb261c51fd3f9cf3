// One rule for cargo names on every road into the planner, and a cargo list that then exports whatever the
// names were: control characters, bidirectional overrides and line breaks never reach a row.
import { describe, expect, it } from 'vitest'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import type { CargoRow } from '../core/model'
import { printable_text } from '../core/textRules'
import { decode_workspace_file, encode_workspace_file } from '../workspace/envelope'
import { append_history } from '../workspace/history'
import { from_cloud_document } from '../../session/cloudSync/cloudDocument'
import { startedStore, testStore } from '../../tests/support/testStore'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { new_project } from '../core'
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

// A file whose names another tool (or a hand in a text editor) made dirty: the names stand dirty in the cargo rows
// and in every copy of the project the layout history keeps, while the stored plans' fingerprints still name the
// names as they were. The history's copies are checked after they are cleaned, as the cargo rows are.
const NOTE = 'Keep\u202e dry\u0000\nline two\u2067'
const NOTE_KEPT = 'Keep dry\nline two'

async function editedFileText(): Promise<string> {
  const rows = NAMES.map((_, i) => row(`r${i}`, { name: `Row ${i}` }))
  const p = project(rows)
  const plan = planOf(p, [at(rows[0]!, 1, 0, 0, 0, 1)], rows.slice(1).map((r) => ({ cargoId: r.id, instance: 1, reason: 'x' })))
  const history = append_history(undefined, { project: p, plan }, { project: { ...p, name: 'Job two' }, plan }, `Причина «Row 0»`)
  const text = await encode_workspace_file(snapshotOf({ ...workspaceOf([p], { [p.id]: plan }), histories: { [p.id]: history } }), {})
  const envelope = JSON.parse(text)
  const workspace = envelope.data.workspace
  const dirty = (cargo: CargoRow[]) => cargo.forEach((r, i) => Object.assign(r, { name: NAMES[i]![0], note: NOTE }))
  dirty(workspace.projects[0].cargo)
  for (const entry of workspace.histories.p1.entries) {
    dirty(entry.project.cargo)
    entry.reason = `Причина «${NAMES[0]![0]}»`
  }
  return JSON.stringify(envelope)
}

type Read = { cargo: CargoRow[]; history: { reason: string; project: { cargo: CargoRow[] }; plan?: unknown }[] }

describe('a file whose names and history copies were made dirty after it was saved', () => {
  it.each([
    {
      road: 'opened as a workspace file',
      read: async (text: string): Promise<Read> => {
        const { workspace } = (await decode_workspace_file(text)).snapshot
        return { cargo: workspace.projects[0]!.cargo, history: workspace.histories!.p1!.entries }
      },
    },
    {
      road: 'opened through the store',
      read: async (text: string): Promise<Read> => {
        const store = await startedStore({ ...new_project(Date.now()), cargo: [row('z')] })
        expect(await store.recovery.receive_file(new File([text], 'older.stowra'), null)).toEqual({ status: 'opened' })
        return { cargo: store.active_project().cargo, history: store.workspace().histories!.p1!.entries }
      },
    },
    {
      road: 'restored from the recovery copy at start',
      read: async (text: string): Promise<Read> => {
        const port = new FakeRecoveryStore()
        port.copy = { revision: 1, fileName: 'older.stowra', savedDigest: null, savedAt: '2026-03-01T10:00:00.000Z', envelope: text }
        const store = testStore(port)
        await store.start()
        expect(store.getState().recovery.bootstrap).toBe('existing')
        return { cargo: store.active_project().cargo, history: store.workspace().histories!.p1!.entries }
      },
    },
    {
      road: 'opened as a cloud copy',
      read: async (text: string): Promise<Read> => {
        const local = (await decode_workspace_file(await encode_workspace_file(snapshotOf(workspaceOf([project([row('z')], { id: 'local' })])), {}))).snapshot
        const { workspace } = await from_cloud_document(JSON.parse(text), local)
        return { cargo: workspace.projects[0]!.cargo, history: workspace.histories!.p1!.entries }
      },
    },
    {
      road: 'imported as a project file with its history',
      read: async (text: string): Promise<Read> => {
        const { workspace } = JSON.parse(text).data
        const file = JSON.stringify({ schemaVersion: 1, project: workspace.projects[0], history: workspace.histories.p1 })
        const read = await import_project_json({ size: file.length, text: async () => file }, { randomUUID: () => 'new-id', now: () => 0 })
        return { cargo: read.project.cargo, history: read.history!.entries }
      },
    },
  ])('opens $road, the history and its plans cleaned as the rows are', async ({ read }) => {
    const { cargo, history } = await read(await editedFileText())
    expect(names(cargo)).toEqual(WANT)
    expect(cargo.map((r) => r.note)).toEqual(WANT.map(() => NOTE_KEPT))
    expect(history).toHaveLength(2)
    for (const entry of history) {
      expect(names(entry.project.cargo)).toEqual(WANT)
      expect(entry.project.cargo[0]!.note).toBe(NOTE_KEPT)
      // Each version keeps the plan it was made with.
      expect(entry.plan).toMatchObject({ placements: [{ unitId: 'r0:1' }] })
      expect(entry.reason).toBe(`Причина «${WANT[0]}»`)
    }
    const csv = cargo_csv_text(cargo)
    expect(csv).not.toMatch(/[\u0000-\u0009\u000b\u000c\u000e-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/)
  })

  it('still refuses a version whose plan does not fit its project', async () => {
    const envelope = JSON.parse(await editedFileText())
    envelope.data.workspace.histories.p1.entries[0].plan.placements[0].length = 7
    await expect(decode_workspace_file(JSON.stringify(envelope))).rejects.toThrow('повреждён')
  })
})

describe('notes', () => {
  it.each([
    { note: 'Fragile\u202e side up', want: 'Fragile side up' },
    { note: 'Line one\r\nline two\u2066x\u2069', want: 'Line one\r\nline two' + 'x' },
    { note: 'Tab\tkept\u001b[0m', want: 'Tab\tkept[0m' },
  ])('keep their line breaks and lose every control and bidirectional override: $note', ({ note, want }) => {
    const cells = parse_csv(cargo_csv_text([row('a', { note })]))[1]!
    expect(cells[15]).toBe(want)
    expect(printable_text(note)).toBe(want)
  })
})
