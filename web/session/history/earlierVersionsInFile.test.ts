import { describe, expect, it } from 'vitest'
import { decode_workspace_file } from '../../engine/workspace/envelope'
import type { FileBinding, WorkspaceFilePort } from '../files/fileFlows'
import { errorMessage, SAVE_RUNNING } from '../../host/services/errorMessage'
import type { PlannerStore } from '../store/store'
import { filePanel, startedStore } from '../../tests/support/testStore'
import { idle } from '../../tests/support/settle'
import { row } from '../../tests/planner/fixtures'
import { new_project } from '../../engine/core'
import { VERSIONS_KEPT_IN_FILE } from './earlierVersionsInFile'

/** A file port whose save dialog gives the name proposed, or is dismissed while `dismiss` holds; it keeps every write. */
function savingPort() {
  const writes: { target: 'new' | 'bound'; name: string; text: string }[] = []
  const control = { dismiss: false }
  const binding = (name: string): FileBinding => ({ kind: 'desktop', ref: `ref-${name}`, name, contentDigest: 'a'.repeat(64) })
  const port: WorkspaceFilePort = {
    pick: async () => Promise.reject(new Error('no file is opened here')),
    read: async () => Promise.reject(new Error('no file is opened here')),
    async write(target, text) {
      if (control.dismiss) throw Object.assign(new Error('dismissed'), { name: 'AbortError' })
      writes.push({ target: target.kind === 'desktop-new' ? 'new' : 'bound', name: target.name, text })
      return binding(target.name)
    },
    fileName: (name) => (name.endsWith('.stowra') ? name : `${name}.stowra`),
    exportBlob: async () => ({ status: 'cancelled' }),
  }
  return { port, writes, control }
}

type Versions = { entries: { number: number; project: { name: string } }[] }
const versionsOf = (store: PlannerStore) => store.workspace().histories![store.active_project().id] as Versions

const plain = { encrypt: false, includeKey: false, password: null, confirmation: null }

/** Keeps the earlier versions through the save panel, which a workspace without a file opens first. */
async function keepThroughPanel(store: PlannerStore): Promise<boolean> {
  const kept = store.history.keep_earlier_versions_in_file()
  expect(filePanel(store)).toBe('save')
  await store.recovery.submit_save(plain)
  return kept
}

async function renamedFiveTimes() {
  const files = savingPort()
  const store = await startedStore({ ...new_project(Date.now()), cargo: [row('a', { quantity: 2 })] }, { filePort: files.port })
  for (const name of ['v2', 'v3', 'v4', 'v5']) {
    await idle(store)
    expect(await store.edit_identity({ name })).toBe(true)
  }
  await idle(store)
  expect(versionsOf(store).entries.map((e) => e.number)).toEqual([1, 2, 3, 4, 5])
  return { store, files }
}

describe('keeping the earlier versions in a file', () => {
  it('saves every version to the file, then goes on without a file and with the current version only', async () => {
    const { store, files } = await renamedFiveTimes()
    expect(await keepThroughPanel(store)).toBe(true)
    await idle(store)

    const [archive] = files.writes
    expect(files.writes).toHaveLength(1)
    const kept = (await decode_workspace_file(archive!.text)).snapshot.workspace.histories![store.active_project().id]!
    expect(kept.entries.map((e) => e.number)).toEqual([1, 2, 3, 4, 5])
    expect(versionsOf(store).entries.map((e) => [e.number, e.project.name])).toEqual([[5, 'v5']])
    expect(store.getState().notice).toMatchObject({ text: VERSIONS_KEPT_IN_FILE, params: { p0: archive!.name } })
    expect(store.recovery.has_file()).toBe(false)

    // Edits go on, numbered after the kept version; the next save asks for a new file instead of writing over the versions.
    expect(await store.edit_identity({ name: 'v6' })).toBe(true)
    expect(versionsOf(store).entries.map((e) => e.number)).toEqual([5, 6])
    await idle(store)
    store.recovery.save()
    await idle(store)
    expect(filePanel(store)).toBe('save')
    expect(files.writes).toHaveLength(1)
  })

  it.each([
    { name: 'Job', why: 'a plain name' },
    { name: "Cost $& $' $` $$ $1", why: 'a name with the signs of replacement patterns, kept as they are' },
  ])('with a workspace bound to a file of $why, asks for a new one named beside it and never writes the bound file', async ({ name }) => {
    const { store, files } = await renamedFiveTimes()
    store.recovery.save()
    await store.recovery.submit_save({ ...plain, name: `${name}.stowra` })
    await idle(store)
    expect(store.recovery.has_file()).toBe(true)

    const kept = store.history.keep_earlier_versions_in_file()
    expect(filePanel(store)).toBe('save')
    // The test store shows the dictionaries' keys, so the proposed name carries the Russian words.
    expect(store.getState().recovery.fileName).toBe(`${name} (прежние версии).stowra`)
    await store.recovery.submit_save(plain)
    expect(await kept).toBe(true)
    expect(files.writes.map((write) => [write.target, write.name])).toEqual([
      ['new', `${name}.stowra`],
      ['new', `${name} (прежние версии).stowra`],
    ])
    const archive = (await decode_workspace_file(files.writes[1]!.text)).snapshot.workspace.histories![store.active_project().id]!
    expect(archive.entries).toHaveLength(5)
  })

  it('pressed while a change is stored, says a save is still being written and keeps every version', async () => {
    const { store, files } = await renamedFiveTimes()
    const renamed = store.edit_identity({ name: 'v6' })
    expect(await store.history.keep_earlier_versions_in_file()).toBe(false)
    expect(store.getState().notice?.text).toBe(errorMessage(SAVE_RUNNING))
    expect(filePanel(store)).toBeNull()
    expect(await renamed).toBe(true)
    expect(versionsOf(store).entries).toHaveLength(6)
    expect(files.writes).toEqual([])
  })

  it('keeps every version in the workspace when the save is dismissed', async () => {
    const { store, files } = await renamedFiveTimes()
    files.control.dismiss = true
    expect(await keepThroughPanel(store)).toBe(false)
    expect(versionsOf(store).entries).toHaveLength(5)
    expect(files.writes).toEqual([])
  })
})
