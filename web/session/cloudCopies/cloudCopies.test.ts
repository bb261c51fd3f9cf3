import { afterEach, describe, expect, it } from 'vitest'
import { projectWithPlan, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { scriptedCloudStore, type CloudAnswer } from '../../tests/support/scriptedCloud'
import { idle, settle, until } from '../../tests/support/settle'
import { row } from '../../tests/planner/fixtures'
import { new_project } from '../../engine/core'
import { open_dialog_of } from '../store/dialogs'
import type { PlannerStore } from '../store/store'
import { to_cloud_document } from '../cloudSync/cloudDocument'
import { english } from '../../tests/support/english'

const USER = '11111111-1111-4111-8111-111111111111'
const SPACE = '0b7c3a52-7d4e-4c1a-9f3e-2a6b8c9d0e1f'
const CLOUD_NAME = 'Harbour job from the cloud'
const LOCAL_CHANGED = 'local_changed'
const LOCAL_CHANGED_TEXT = 'Local data changed during download. Try opening the cloud copy again.'

let opened: { dispose(): void } | null = null
afterEach(() => {
  opened?.dispose()
  opened = null
})

async function cloudDownload(): Promise<CloudAnswer> {
  const { project, plan } = projectWithPlan('cloud-1', { name: CLOUD_NAME })
  return { status: 200, body: { version: 7, document: await to_cloud_document(snapshotOf(workspaceOf([project], { [project.id]: plan })), 4_194_304) } }
}

/**
 * The real store over a scripted cloud, its project renamed and not saved to any file, with the copies panel
 * shown for the personal space. `download` answers the panel's request for the copy (a promise the case may
 * resolve later); the version read that comes first answers 7.
 */
async function renamedWithPanel(download: Promise<CloudAnswer>, route: 'GET /workspace' | 'GET /history/3') {
  const answers: Record<string, (CloudAnswer | Promise<CloudAnswer>)[]> = {
    'GET /personal-space': [{ status: 200, body: { space: { organization: SPACE, role: 'owner' } } }],
    'GET /workspace': [{ status: 200, body: { version: 7, document: null } }],
  }
  answers[route] = [...(answers[route] ?? []), download]
  const cloud = await scriptedCloudStore(answers)
  opened = cloud
  const { store } = cloud
  await store.start()
  expect(await store.start_first_project({ ...new_project(Date.now()), cargo: [row('a', { quantity: 2 })] })).toBe(true)
  await idle(store)
  expect(await store.edit_identity({ name: 'Renamed here' })).toBe(true)
  await idle(store)
  store.open_dialog({ kind: 'cloud' })
  store.cloud.copies.show(USER, [])
  await until(() => store.getState().cloud.copies.info !== null, 'the cloud version')
  const downloads = () => cloud.sent.filter((r) => r.route === route).length - (route === 'GET /workspace' ? 1 : 0)
  return { store, downloads }
}

const question = (store: PlannerStore) => open_dialog_of(store.getState().view, 'unsaved-changes')?.question ?? null
const asked = (store: PlannerStore) => until(() => question(store)?.phase === 'asking', 'the unsaved-changes question')

const OPENS = [
  { name: 'the cloud copy', route: 'GET /workspace' as const, open: (store: PlannerStore) => store.cloud.copies.load() },
  { name: 'a history version', route: 'GET /history/3' as const, open: (store: PlannerStore) => store.cloud.copies.open_version(3) },
]

describe.each(OPENS)('opening $name over unsaved work', ({ route, open }) => {
  it('asks first; kept, nothing is downloaded or replaced', async () => {
    const { store, downloads } = await renamedWithPanel(cloudDownload(), route)
    const opening = open(store)
    await asked(store)
    // The question speaks of the cloud copy, a history version by its number.
    expect(question(store)).toMatchObject({ reason: 'cloud-copy', target: route === 'GET /workspace' ? null : '3' })
    store.leave.cancel()
    await opening
    expect(downloads()).toBe(0)
    expect(store.active_project().name).toBe('Renamed here')
    expect(store.getState().undo.past).toHaveLength(1)
    expect(store.getState().cloud.copies).toMatchObject({ busy: null, line: null })
  })

  it('given up, the copy replaces the workspace', async () => {
    const { store, downloads } = await renamedWithPanel(cloudDownload(), route)
    const opening = open(store)
    await asked(store)
    store.leave.discard()
    await opening
    expect(downloads()).toBe(1)
    expect(store.active_project().name).toBe(CLOUD_NAME)
    expect(store.getState().cloud.copies.line).toMatchObject({ kind: 'opened' })
  })

  // Kept, or left behind the closed panel to edit, the copy is not opened, and the notice says so below the planner too.
  it.each([
    { answer: 'kept', end: (store: PlannerStore) => store.leave.cancel(), name: 'Edited during the download', line: { kind: 'failed', error: { code: LOCAL_CHANGED } }, notice: LOCAL_CHANGED_TEXT },
    { answer: 'given up', end: (store: PlannerStore) => store.leave.discard(), name: CLOUD_NAME, line: { kind: 'opened' } },
    { answer: 'made behind the panel closed meanwhile', left: true, name: 'Edited during the download', line: null, notice: LOCAL_CHANGED_TEXT },
  ])('work done during the download is asked about again; $answer, it decides', async ({ end, left, name, line, notice }) => {
    let deliver: (answer: CloudAnswer) => void = () => {}
    const download = new Promise<CloudAnswer>((resolve) => (deliver = resolve))
    const { store } = await renamedWithPanel(download, route)
    const opening = open(store)
    await asked(store)
    store.leave.discard()
    await settle()
    expect(question(store)).toBeNull()
    if (left) {
      store.cloud.copies.hide()
      store.close_dialog_of('cloud')
    }
    expect(await store.edit_identity({ name: 'Edited during the download' })).toBe(true)
    await idle(store)
    deliver(await cloudDownload())
    if (end) {
      await asked(store)
      end(store)
    }
    await opening
    expect(store.active_project().name).toBe(name)
    if (line) expect(store.getState().cloud.copies.line).toMatchObject(line)
    else expect(store.getState().cloud.copies.line).toBeNull()
    if (notice) expect(english(store.getState().notice?.text ?? '')).toBe(notice)
  })
})
