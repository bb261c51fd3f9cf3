import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { pageWorkspaceCodec } from '../../engine/workspace/codec'
import { decode_workspace_file } from '../../engine/workspace/envelope'
import { WAIT_FOR_SAVING, WORKSPACE_CHANGED } from '../recovery/recoveryController'
import { RECONCILE_LIMIT_MS } from '../recovery/recoveryProtocol'
import { sampleSnapshot } from '../../tests/workspace/fixtures'
import { row } from '../../tests/planner/fixtures'
import { FakeWorker } from '../../tests/support/workers'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { new_project, type Plan, type Project } from '../../engine/core'
import { plan_is_current } from '../../engine/core/fingerprint'
import type { CalculationsFactory } from './store'
import { CHANGED_IN_ANOTHER_TAB, type PlannerStore } from './store'
import { filePanel, noCalculationWorker, storePlan, testStore } from '../../tests/support/testStore'
import { create_calculation } from '../calculation'
import { idle, settle } from '../../tests/support/settle'
import { EXPERIENCE_STORAGE_KEY } from './experience'

function makeStore(fake: FakeRecoveryStore, calculations: CalculationsFactory = noCalculationWorker): PlannerStore {
  return testStore(fake, { calculations })
}

function firstProject(): Project {
  return { ...new_project(Date.now()), cargo: [row('a', { name: 'Box', quantity: 3 })] }
}

/** A store that has made its first project: the recovery copy holds revision 1. */
async function startedStore(fake = new FakeRecoveryStore(), calculations: CalculationsFactory = noCalculationWorker): Promise<PlannerStore> {
  const store = makeStore(fake, calculations)
  await store.start()
  expect(store.getState().recovery.bootstrap).toBe('absent')
  expect(await store.start_first_project(firstProject())).toBe(true)
  expect(store.getState().recovery.bootstrap).toBe('existing')
  return store
}

async function edit(store: PlannerStore, name: string): Promise<boolean> {
  const done = await store.edit_project({ name })
  await settle(3)
  return done
}

beforeEach(() => {
  // The clock of the sliced hashing is faked too: on a busy machine a real one would make the hashing yield
  // to a faked timer that these tests never advance, and the commit would wait for ever.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] })
  vi.setSystemTime(new Date('2026-03-01T10:00:00.000Z'))
})
afterEach(() => vi.useRealTimers())

describe('the change pipeline', () => {
  it('commits an edit before adopting it, and a restarted page reads it back', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    expect(await edit(store, 'After the edit')).toBe(true)
    expect(fake.copy?.revision).toBe(2)
    expect(store.active_project().name).toBe('After the edit')
    const history = store.workspace().histories?.[store.active_project().id] as { entries: { reason: string }[] }
    expect(history.entries.map((e) => e.reason)).toEqual(['Состояние до изменений', 'Изменены условия размещения'])

    const restarted = makeStore(fake)
    await restarted.start()
    await settle()
    expect(restarted.getState().recovery.bootstrap).toBe('existing')
    expect(restarted.active_project().name).toBe('After the edit')
  })

  it('keeps a pasted lone surrogate as U+FFFD, and the next commits go on', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    const cargo = store.active_project().cargo.map((r) => ({ ...r, name: 'Box \uD800 end' }))
    expect(await store.edit_project({ cargo })).toBe(true)
    expect(store.active_project().cargo[0]!.name).toBe('Box \uFFFD end')
    expect(fake.copy!.envelope).toContain('Box \uFFFD end')
    expect(await edit(store, 'Still saving')).toBe(true)
    expect(fake.copy!.revision).toBe(3)
  })

  it('a rename keeps the current plan and is one undo step; a planning edit drops it', async () => {
    const store = await startedStore()
    const project = store.active_project()
    expect(await store.commit_change({ project, plan: solve_plan(project), reason: 'Пересчитана загрузка' })).toBe(true)
    const plan = () => store.workspace().plans[store.active_project().id]
    expect(plan()).toBeDefined()
    expect(await store.edit_identity({ name: 'Hamburg 4711', reference: 'R-1' })).toBe(true)
    expect(store.active_project().name).toBe('Hamburg 4711')
    expect(plan()).toBeDefined()
    expect(store.getState().undo.past).toHaveLength(1)
    expect(await store.edit_project({ strategy: project.strategy === 'compact' ? 'balanced' : 'compact' })).toBe(true)
    expect(plan()).toBeUndefined()
  })

  it('removes a member that an edit sets to undefined instead of storing it', async () => {
    const store = await startedStore()
    expect(await store.edit_project({ planningNotes: ['Fragile'] })).toBe(true)
    await settle(3)
    expect(store.active_project()).toHaveProperty('planningNotes', ['Fragile'])
    expect(await store.edit_project({ planningNotes: undefined })).toBe(true)
    await settle(3)
    expect(Object.keys(store.active_project())).not.toContain('planningNotes')
  })

  it('refuses an edit that arrives while a persist runs, with the wait notice', async () => {
    const store = await startedStore()
    const first = store.edit_project({ name: 'First' })
    const second = await store.edit_project({ name: 'Second' })
    expect(second).toBe(false)
    expect(store.getState().notice?.text).toBe(WAIT_FOR_SAVING)
    expect(await first).toBe(true)
    expect(store.active_project().name).toBe('First')
    expect(store.getState().undo.past).toHaveLength(1)
  })

  it('keeps the last 30 undo steps of 31 edits; undo 3 then an edit leaves 28 and no redo', async () => {
    const store = await startedStore()
    for (let i = 1; i <= 31; i++) expect(await edit(store, `Edit ${i}`)).toBe(true)
    expect(store.getState().undo.past).toHaveLength(30)
    for (let i = 0; i < 3; i++) await store.undo()
    expect(store.active_project().name).toBe('Edit 28')
    expect(store.getState().undo).toMatchObject({ past: { length: 27 }, future: { length: 3 } })
    await store.redo()
    expect(store.active_project().name).toBe('Edit 29')
    await store.undo()
    expect(await edit(store, 'Branch')).toBe(true)
    expect(store.getState().undo.past).toHaveLength(28)
    expect(store.getState().undo.future).toHaveLength(0)
  })

  it('undoes the catalogue rows an edit added with it, and redoes them, keeping a row saved on the catalogue page meanwhile', async () => {
    const store = await startedStore()
    const saved = row('s', { name: 'Saved' })
    const added = row('n', { name: 'New' })
    expect(await store.edit_project({ cargo: [...store.active_project().cargo, added] }, { catalog: [added] })).toBe(true)
    expect(await store.persist_catalog([...store.workspace().catalog, saved])).toBe(true)
    await store.undo()
    expect(store.active_project().cargo.map((r) => r.name)).toEqual(['Box'])
    expect(store.workspace().catalog.map((r) => r.name)).toEqual(['Saved'])
    await store.redo()
    expect(store.active_project().cargo.map((r) => r.name)).toEqual(['Box', 'New'])
    expect(store.workspace().catalog.map((r) => r.name)).toEqual(['Saved', 'New'])
  })

  it('shows the other-tab text on a conflict, leaves memory unchanged and offers save-as and re-read', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    fake.foreignCommit()
    expect(await edit(store, 'Lost race')).toBe(false)
    expect(store.active_project().name).not.toBe('Lost race')
    expect(store.getState().storageError).toEqual({ text: CHANGED_IN_ANOTHER_TAB })
    expect(store.getState().recovery.recoveryState).toBe('conflict')
    expect(store.getState().undo.past).toHaveLength(0)
  })
})

describe('autosave', () => {
  it('gives one commit 450 ms after the last of ten quick changes', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    const before = fake.commits.length
    for (let i = 0; i < 10; i++) {
      store.set_preferences({ labels: i % 2 === 0, bin: i })
      await vi.advanceTimersByTimeAsync(100)
    }
    expect(fake.commits.length).toBe(before)
    await vi.advanceTimersByTimeAsync(349)
    expect(fake.commits.length).toBe(before)
    await vi.advanceTimersByTimeAsync(1)
    await settle()
    expect(fake.commits.length).toBe(before + 1)
    expect(store.recovery.shown_status()).toBe('saved')
  })

  it('waits for an edit being committed when its pause ends meanwhile, so the copy never goes back to before the edit', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    // A preference starts the pause; the edit's commit is still on the disk when the pause ends.
    store.set_preferences({ labels: true })
    fake.holdCommits = true
    const edited = store.edit_project({ name: 'Kept over the pause' })
    await vi.advanceTimersByTimeAsync(500)
    fake.releaseCommits()
    expect(await edited).toBe(true)
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    // Every copy written from the edit's own on holds it, the preference too once the pause has passed.
    const copies = fake.commits.map((c) => c.record.envelope)
    const first = copies.findIndex((text) => text.includes('Kept over the pause'))
    expect(first).toBeGreaterThan(-1)
    expect(copies.slice(first).every((text) => text.includes('Kept over the pause'))).toBe(true)
    expect(fake.copy!.envelope).toContain('"labels":true')
    expect(store.recovery.shown_status()).toBe('saved')
  })

  it('commits nothing when a change is undone before the pause ends', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    const before = fake.commits.length
    store.set_preferences({ labels: true })
    await vi.advanceTimersByTimeAsync(200)
    store.set_preferences({ labels: false })
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    expect(fake.commits.length).toBe(before)
    expect(store.recovery.shown_status()).toBe('saved')
  })

  it('counts choosing the preferences already chosen as no change', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    const { tab, bin, editor } = store.getState().preferences
    store.set_preferences({ tab, bin, editor: { ...editor! } })
    expect(store.recovery.shown_status()).toBe('saved')
    store.set_preferences({ tab: tab === 'checks' ? 'cargo' : 'checks' })
    expect(store.recovery.shown_status()).toBe('saving')
  })

  it('never sends the AI key, also while the workspace is password-protected', async () => {
    const key = 'sk-or-v1-abcdefghijklmnop'
    const password = 'correct horse battery'
    const fake = new FakeRecoveryStore()
    const sealed = await pageWorkspaceCodec.encode(sampleSnapshot(), { password })
    fake.copy = { revision: 4, fileName: 'protected.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z', envelope: sealed }
    const store = makeStore(fake)
    await store.start()
    expect(store.getState().recovery.recoveryState).toBe('locked')
    expect(await store.recovery.unlock(password)).toBe(true)
    store.ai.set_settings({ ...store.getState().ai.settings, apiKey: key })
    await vi.advanceTimersByTimeAsync(450)
    await vi.waitFor(() => expect(fake.copy?.revision).toBe(5), { interval: 50, timeout: 10_000 })
    const sent = fake.commits.at(-1)!.record.envelope
    expect(sent).not.toContain(key)
    const opened = await decode_workspace_file(sent, password)
    expect(opened.snapshot.personalAI.settings.apiKey).toBe('')
  })
})

describe('a restore or a fresh start', () => {
  /** The project names the store's newest copy holds. */
  async function copyNames(fake: FakeRecoveryStore): Promise<string[]> {
    const decoded = await pageWorkspaceCodec.decode(fake.copy!.envelope)
    return decoded.snapshot.workspace.projects.map((project) => project.name)
  }

  it('a restored snapshot is said to be saved once its copy is written, with no later change and no clock moving', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    const given = sampleSnapshot()
    given.workspace.projects[0]!.name = 'From the cloud'
    await store.recovery.restore_snapshot(given)
    await settle()
    expect(store.active_project().name).toBe('From the cloud')
    expect(await copyNames(fake)).toEqual(['From the cloud'])
    expect(store.recovery.shown_status()).toBe('saved')
    expect(store.recovery.blocks_unload()).toBe(false)
  })

  it('a restore that a change stopped after its commit leaves the copy holding what is shown, not the snapshot', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    await vi.advanceTimersByTimeAsync(500)
    await settle()
    const shown = store.active_project().name
    const given = sampleSnapshot()
    given.workspace.projects[0]!.name = 'Never shown'
    fake.holdCommits = true
    const restore = store.recovery.restore_snapshot(given)
    await settle()
    store.set_preferences({ labels: !store.getState().preferences.labels })
    fake.releaseCommits()
    await expect(restore).rejects.toThrow(WORKSPACE_CHANGED)
    await idle(store)
    expect(store.active_project().name).toBe(shown)
    expect(await copyNames(fake)).toEqual([shown])
    expect(store.recovery.shown_status()).toBe('saved')
  })

  it('a fresh start over a damaged copy is said to be saved once its copy is written, with no later change', async () => {
    const fake = new FakeRecoveryStore()
    fake.readStatus = 'corrupt'
    const store = makeStore(fake)
    await store.start()
    expect(store.getState().recovery).toMatchObject({ recoveryBlocked: true, bootstrap: 'error' })
    fake.readStatus = null
    expect(await store.recovery.start_fresh()).toBe(true)
    await settle()
    expect(fake.copy?.revision).toBe(1)
    expect(store.recovery.shown_status()).toBe('saved')
  })
})

describe('a lost commit reply', () => {
  it('is confirmed by the read-back when the store applied it', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    fake.loseReplyAfterApply = true
    expect(await edit(store, 'Landed')).toBe(true)
    expect(fake.copy?.revision).toBe(2)
    expect(await edit(store, 'Next')).toBe(true)
    expect(fake.copy?.revision).toBe(3)
  })

  it('becomes unconfirmed when the read-back takes 5 s, and stops every later commit', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(fake)
    fake.loseReplyAfterApply = true
    fake.holdReads = true
    const pending = store.edit_project({ name: 'Unknown' })
    await settle()
    await vi.advanceTimersByTimeAsync(RECONCILE_LIMIT_MS)
    expect(await pending).toBe(false)
    fake.releaseReads()
    const recovery = store.getState().recovery
    expect(recovery).toMatchObject({ unconfirmed: true, recoveryBlocked: true, recoveryState: 'unavailable', bootstrap: 'error' })
    expect(filePanel(store)).toBe('manage')
    const commits = fake.commits.length
    await store.recovery.start_fresh()
    expect(fake.commits.length).toBe(commits)
  })
})

describe('the start-up read', () => {
  it('tells a store held by another process apart from an encrypted copy', async () => {
    const fake = new FakeRecoveryStore()
    fake.readStatus = 'locked'
    const store = makeStore(fake)
    await store.start()
    expect(store.getState().recovery).toMatchObject({ recoveryState: 'held', recoveryBlocked: true, pending: null })
    expect(store.can_edit()).toBe(false)
  })

  it('reports a damaged copy that the store set aside and offers its original', async () => {
    const fake = new FakeRecoveryStore()
    fake.copy = { revision: 3, fileName: 'w.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z', envelope: await pageWorkspaceCodec.encode(sampleSnapshot()) }
    fake.readError = { code: 'recovery_corrupt', message: 'a damaged copy was kept aside', detail: { fallback: true } }
    fake.original = { bytes: 1234 }
    const store = makeStore(fake)
    await store.start()
    expect(store.getState().recovery).toMatchObject({ setAside: true, hasOriginal: true, recoveryBlocked: false, bootstrap: 'existing' })
    expect(await store.recovery.export_original()).toEqual({ status: 'saved', name: 'Stowra-recovery-original.qvxr' })
    expect(fake.exported).toEqual(['Stowra-recovery-original'])
  })

  it('starts a calculation 350 ms after a full-mode restore of a project with cargo and no plan', async () => {
    const calculate = vi.fn()
    const fake = new FakeRecoveryStore()
    const snapshot = sampleSnapshot()
    snapshot.workspace.plans = {}
    fake.copy = { revision: 1, fileName: 'w.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z', envelope: await pageWorkspaceCodec.encode(snapshot) }
    const store = makeStore(fake, (host) => ({ ...noCalculationWorker(host), calculate_plan: calculate }))
    await store.start()
    await vi.advanceTimersByTimeAsync(349)
    expect(calculate).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(calculate).toHaveBeenCalledTimes(1)
  })
})

describe('the planner experience', () => {
  it('follows a file opened on the first run, mirrors it, and the switch changes it after', async () => {
    const stored = new Map<string, string>()
    const storage = { getItem: (key: string) => stored.get(key) ?? null, setItem: (key: string, value: string) => void stored.set(key, value) }
    const store = testStore(new FakeRecoveryStore(), { storage })
    await store.start()
    expect(store.getState().experience).toMatchObject({ experience: 'simple', firstRun: true })
    const snapshot = sampleSnapshot()
    snapshot.preferences.plannerExperience = 'full'
    const file = new File([await pageWorkspaceCodec.encode(snapshot)], 'demo.stowra')
    expect(await store.recovery.receive_file(file, null)).toMatchObject({ status: 'opened' })
    expect(store.getState().experience).toMatchObject({ experience: 'full', firstRun: false })
    expect(stored.get(EXPERIENCE_STORAGE_KEY)).toBe('full')
    store.set_preferences({ plannerExperience: 'simple' })
    expect(store.getState().experience.experience).toBe('simple')
    expect(stored.get(EXPERIENCE_STORAGE_KEY)).toBe('simple')
  })
})

describe('layout history from the page', () => {
  type History = { entries: { id: string; number: number; reason: string; restoredFrom?: string; plan?: Plan }[]; currentId: string; anchorId?: string }
  const historyOf = (store: PlannerStore) => store.workspace().histories?.[store.active_project().id] as History

  it('restoring version 3 of 7 appends version 8 from it, with one undo step back to version 7', async () => {
    const store = await startedStore()
    for (const name of ['v2', 'v3', 'v4', 'v5', 'v6', 'v7']) expect(await edit(store, name)).toBe(true)
    expect(historyOf(store).entries.map((e) => e.number)).toEqual([1, 2, 3, 4, 5, 6, 7])
    const third = historyOf(store).entries[2]!
    const undoBefore = store.getState().undo.past.length

    expect(await store.history.restore_history_version(third.id)).toBe(true)
    await settle(3)
    const restored = historyOf(store)
    expect(restored.entries.at(-1)).toMatchObject({ number: 8, restoredFrom: third.id })
    expect(restored.currentId).toBe(restored.entries.at(-1)!.id)
    expect(store.active_project().name).toBe('v3')
    expect(store.getState().undo.past.length).toBe(Math.min(undoBefore + 1, 30))
    expect(store.getState().notice?.text).toBe('Версия восстановлена. Предыдущее состояние сохранено в истории.')

    await store.undo()
    await settle(3)
    expect(store.active_project().name).toBe('v7')
  })

  // Two versions with a plan each: the box placed, then unplaced. The shown result of a search was found for the second.
  async function twoPlannedVersions(worker: FakeWorker) {
    const store = await startedStore(undefined, (host) => create_calculation(host, { createWorker: () => worker }))
    const project = store.active_project()
    const placed = solve_plan(project)
    await storePlan(store, placed)
    await storePlan(store, { ...placed, placements: [], unplaced: placed.placements.map((p) => ({ cargoId: p.cargoId, instance: p.instance, reason: 'later' })) })
    const first = historyOf(store).entries.find((e) => e.plan?.placements.length === placed.placements.length)!
    return { store, first }
  }

  it.each([
    { name: 'a calculation still running', start: (store: PlannerStore) => store.calculation.calculate_plan(store.active_project()), reply: null },
    {
      name: 'a shown optimisation result',
      start: (store: PlannerStore) => store.calculation.optimise_layout(),
      reply: (plan: Plan, fingerprint: string) => ({ optimization: { fingerprint, candidates: [{ id: 'trial-1', title: 'Ниже центр тяжести', plan, quality: {} }], attempts: 7, duration: 5, baseline: {} } }),
    },
    {
      name: 'a shown axle-balancing result',
      start: (store: PlannerStore) => store.calculation.balance_axle_loads(),
      reply: (plan: Plan, fingerprint: string) => ({ axleOptimization: { fingerprint, baseline: [], candidates: [{ id: 'axle-balanced', title: 'Even', plan, axles: [] }], attempts: 20, duration: 5, reason: null } }),
    },
  ])('restoring a version stops $name and leaves nothing of it shown', async ({ start, reply }) => {
    const worker = new FakeWorker()
    const { store, first } = await twoPlannedVersions(worker)
    start(store)
    const present = store.workspace().plans[store.active_project().id]!
    if (reply) worker.reply(reply(structuredClone(present), present.fingerprint))
    expect(store.getState().runs.busy || store.getState().runs.optimisation !== null || store.getState().runs.axleBalance !== null).toBe(true)
    const terminated = worker.terminated

    expect(await store.history.restore_history_version(first.id)).toBe(true)
    expect(store.getState().runs).toMatchObject({ busy: false, calculating: false, optimising: false, axleSearching: false, optimisation: null, axleBalance: null })
    // A run still going is ended, not left to answer into the restored version.
    if (!reply) expect(worker.terminated).toBeGreaterThan(terminated)
    expect(store.workspace().plans[store.active_project().id]!.placements).toHaveLength(first.plan!.placements.length)
  })

  it('the undo step of a restore carries the plan only while it matched the project', async () => {
    const store = await startedStore()
    const project = store.active_project()
    const planned = solve_plan(project)
    await storePlan(store, planned)
    const version = historyOf(store).entries.at(-1)!
    // A plan computed before the floor rule came in: stored, but stale for the project.
    const { floorFirst: _rule, ...stale } = planned
    await storePlan(store, { ...stale, placements: [], unplaced: planned.placements.map((p) => ({ cargoId: p.cargoId, instance: p.instance, reason: 'later' })) })
    expect(plan_is_current(store.active_project(), store.workspace().plans[project.id])).toBe(false)

    expect(await store.history.restore_history_version(version.id)).toBe(true)
    const step = store.getState().undo.past.at(-1)!
    expect(step.project.id).toBe(project.id)
    expect(step.plan).toBeUndefined()
    await store.undo()
    await settle(3)
    expect(store.workspace().plans[project.id]).toBeUndefined()
  })
})

describe('a finished calculation', () => {
  it('waits for an autosave still being written and then stores its plan, without the wait notice', async () => {
    const fake = new FakeRecoveryStore()
    const worker = new FakeWorker()
    const store = await startedStore(fake, (host) => create_calculation(host, { createWorker: () => worker }))
    store.calculation.calculate_plan(store.active_project())
    // A preference chosen meanwhile is autosaved; the disk is slow, so the reply arrives during that write.
    fake.holdCommits = true
    store.set_preferences({ labels: true })
    await vi.advanceTimersByTimeAsync(1_000)
    await settle()
    expect(store.can_edit()).toBe(false)
    worker.reply({ result: solve_plan(store.active_project()) })
    await vi.advanceTimersByTimeAsync(1)
    await settle()
    expect(store.workspace().plans[store.active_project().id]).toBeUndefined()
    fake.releaseCommits()
    for (let i = 0; i < 5; i++) {
      await vi.advanceTimersByTimeAsync(10)
      await settle()
    }
    expect(store.workspace().plans[store.active_project().id]).toBeDefined()
    expect(store.getState().notice?.text).not.toBe(WAIT_FOR_SAVING)
    // The plan reached the recovery copy too, not only the page.
    await vi.advanceTimersByTimeAsync(1_000)
    await settle()
    const stored = await decode_workspace_file(fake.copy!.envelope)
    expect(stored.snapshot.workspace.plans[store.active_project().id]).toBeDefined()
  })
})

describe('the notice', () => {
  it('is replaced by a new text, and the same text again does not keep it longer', async () => {
    const store = await startedStore()
    store.notify('first')
    vi.advanceTimersByTime(3000)
    store.notify('second')
    expect(store.getState().notice?.text).toBe('second')
    vi.advanceTimersByTime(3000)
    store.notify('second')
    vi.advanceTimersByTime(1300)
    expect(store.getState().notice).toBeNull()
  })
})

describe('the view slice', () => {
  // A view the user has moved away from the start: a search, a filter, a playback at step 4, a dialog, a selection.
  const busyView = { search: 'box', shapeFilter: 'cylinder', step: 4, playing: true, dialog: { kind: 'cargo-import' }, selection: 'a:1', selectedRow: 'a', transportOpened: ['elsewhere'] } as const

  it.each([
    { name: 'a new cargo row opens the form in the cargo tab', act: (s: PlannerStore) => s.open_cargo_form(), dialog: { kind: 'cargo-form', isNew: true, row: { name: expect.any(String) } } },
    { name: 'a stored row opens the form on that row', act: (s: PlannerStore) => s.open_cargo_form('a'), dialog: { kind: 'cargo-form', isNew: false, row: { id: 'a', name: 'Box' } } },
    { name: 'an unknown row opens nothing', act: (s: PlannerStore) => s.open_cargo_form('gone'), dialog: null },
    { name: 'the import after the first run is the cargo tab import', act: (s: PlannerStore) => s.open_cargo_import(), dialog: { kind: 'cargo-import' } },
    { name: 'the cloud account from the share action', act: (s: PlannerStore) => s.open_dialog({ kind: 'cloud', reason: 'share' }), dialog: { kind: 'cloud', reason: 'share' } },
  ])('$name', async ({ act, dialog }) => {
    const store = await startedStore()
    store.set_preferences({ page: 'help', tab: 'checks' })
    act(store)
    if (dialog === null) return expect(store.getState().view.dialog).toBeNull()
    expect(store.getState().view.dialog).toMatchObject(dialog)
    expect(store.getState().preferences).toMatchObject(dialog.kind === 'cloud' ? { page: 'help', tab: 'checks' } : { page: 'planner', tab: 'cargo' })
  })

  it.each([
    { why: 'the address asks for it', editorAtStart: true, open: true },
    { why: 'the address does not', editorAtStart: false, open: false },
  ])('opens the 3D editor at start when $why, also in the first project', async ({ editorAtStart, open }) => {
    const store = testStore(new FakeRecoveryStore(), { calculations: noCalculationWorker, editorAtStart })
    expect(store.getState().preferences.editorOpen).toBe(open)
    await store.start()
    expect(await store.start_first_project(firstProject())).toBe(true)
    expect(store.getState().preferences.editorOpen).toBe(open)
  })

  it('leaves the editor to a restored workspace’s own preferences', async () => {
    const fake = new FakeRecoveryStore()
    fake.copy = { revision: 1, fileName: 'w.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z', envelope: await pageWorkspaceCodec.encode(sampleSnapshot()) }
    const store = testStore(fake, { calculations: noCalculationWorker, editorAtStart: true })
    await store.start()
    expect(store.getState().recovery.bootstrap).toBe('existing')
    expect(store.getState().preferences.editorOpen).toBe(sampleSnapshot().preferences.editorOpen ?? false)
  })

  it('opens the start screen import on the first run, and closing it leaves no request behind', async () => {
    const store = makeStore(new FakeRecoveryStore())
    await store.start()
    store.open_cargo_import()
    expect(store.getState().view.dialog).toEqual({ kind: 'first-import' })
    store.close_dialog()
    expect(store.getState().view.dialog).toBeNull()
    // The first project from the imported rows starts from a fresh view: no dialog opens again on the planner page.
    store.open_cargo_import()
    expect(await store.start_first_project(firstProject())).toBe(true)
    expect(store.getState().view.dialog).toBeNull()
  })

  it.each([
    { name: 'a container tab', act: (s: PlannerStore) => s.show_container(1), view: { step: 'all', playing: false, selection: null, selectedRow: 'a' }, bin: 1 },
    { name: 'a row clicked without a current plan', act: (s: PlannerStore) => s.show_row_in_plan('a'), view: { step: 'all', playing: false, selection: 'a:1' }, bin: 0 },
    { name: 'a row chosen in the list', act: (s: PlannerStore) => s.select_row('a'), view: { selectedRow: 'a', selection: null, step: 4, playing: true }, bin: 2 },
    { name: 'the filters reset', act: (s: PlannerStore) => s.reset_filters(), view: { search: '', shapeFilter: 'all', step: 4 }, bin: 2 },
    { name: 'the transport tab opened twice', act: (s: PlannerStore) => (s.mark_transport_opened('p'), s.mark_transport_opened('p')), view: { transportOpened: ['elsewhere', 'p'] }, bin: 2 },
  ])('$name', async ({ act, view, bin }) => {
    const store = await startedStore()
    store.set_preferences({ bin: 2 })
    store.set_view(busyView)
    act(store)
    expect(store.getState().view).toMatchObject(view)
    expect(store.getState().preferences.bin).toBe(bin)
  })

  it.each([
    { name: 'a project switch', act: (s: PlannerStore) => s.switch_project(s.workspace().projects[0]!.id), dialog: busyView.dialog },
    { name: 'a project added', act: (s: PlannerStore) => s.add_project(new_project(Date.now())), dialog: busyView.dialog },
    { name: 'a project switch without a dialog', act: (s: PlannerStore) => s.switch_project(s.workspace().projects[0]!.id), dialog: null },
  ])('$name empties the search, resets the filter, stops the playback and closes the dialog', async ({ act, dialog }) => {
    const store = await startedStore()
    expect(await store.add_project(new_project(Date.now()))).toBe(true)
    store.set_preferences({ tab: 'checks', bin: 1 })
    store.set_view({ ...busyView, dialog })
    await act(store)
    expect(store.getState().view).toMatchObject({ search: '', shapeFilter: 'all', step: 'all', playing: false, dialog: null, selection: null, selectedRow: null, transportOpened: ['elsewhere'] })
    expect(store.getState().preferences).toMatchObject({ page: 'planner', tab: 'cargo', bin: 0 })
  })

  it('an edit stops the playback and shows every step, keeping the search', async () => {
    const store = await startedStore()
    store.set_view(busyView)
    expect(await edit(store, 'Edited')).toBe(true)
    expect(store.getState().view).toMatchObject({ step: 'all', playing: false, selection: null, search: 'box', shapeFilter: 'cylinder' })
  })

  it('a calculation stops the playback at once and shows every step once its result is stored', async () => {
    const worker = new FakeWorker()
    const store = await startedStore(undefined, (host) => create_calculation(host, { createWorker: () => worker }))
    store.set_view({ step: 4, playing: true })
    store.calculation.calculate_plan(store.active_project())
    expect(store.getState().view).toMatchObject({ step: 4, playing: false })
    worker.reply({ result: solve_plan(store.active_project()) })
    await vi.advanceTimersByTimeAsync(1)
    await settle()
    expect(store.workspace().plans[store.active_project().id]).toBeDefined()
    expect(store.getState().view).toMatchObject({ step: 'all', playing: false })
  })
})
