import { describe, expect, it } from 'vitest'
import type { Project } from '../../engine/core'
import { NEW_PROJECT_NAME, SAMPLE_PROJECT_NAME, TRAINING_PROJECT_NAME } from '../../engine/core/records'
import { project, row } from '../../tests/planner/fixtures'
import { idle, until } from '../../tests/support/settle'
import { WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { testStore } from '../../tests/support/testStore'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { FakeWorker } from '../../tests/support/workers'
import { create_calculation } from '../calculation'
import type { NewProjectWay } from './projects'
import type { PlannerStore } from './store'

/** A store on its first run (nothing stored yet), whose measurement hook consents, over a worker that records what it is asked. */
async function firstRunStore(): Promise<{ store: PlannerStore; worker: FakeWorker }> {
  const worker = new FakeWorker()
  const usage = { host: { __stowraMeasure: () => true, __stowraMeasurementConsent: () => true }, now: () => 0 }
  const store = testStore(new FakeRecoveryStore(), { usage, calculations: (host) => create_calculation(host, { createWorker: () => worker }) })
  await store.start()
  expect(store.getState().experience.firstRun).toBe(true)
  return { store, worker }
}

/** The same store past its first run, with one project and the guide hidden. */
async function laterStore(): Promise<{ store: PlannerStore; worker: FakeWorker }> {
  const started = await firstRunStore()
  expect(await started.store.start_first_project(project([row('a')], { id: 'earlier' }))).toBe(true)
  await idle(started.store)
  started.store.set_guide_hidden(true)
  return started
}

const tracked = (store: PlannerStore) => store.usage.handle_for(store.active_project().id) !== null

describe('a new project', () => {
  it.each([
    { run: 'the first run', way: 'page', tracked: true },
    { run: 'the first run', way: 'command', tracked: false },
    { run: 'a later run', way: 'page', tracked: false },
    { run: 'a later run', way: 'command', tracked: false },
  ] as { run: string; way: NewProjectWay; tracked: boolean }[])('started from the $way way on $run is tracked: $tracked', async ({ run, way, tracked: expected }) => {
    const first = run === 'the first run'
    const { store } = first ? await firstRunStore() : await laterStore()
    expect(await store.start_new_project(way)).toBe(true)
    const active = store.active_project()
    expect(active.name).toBe(NEW_PROJECT_NAME)
    expect(store.workspace().projects.map((p) => p.id)).toEqual(first ? [active.id] : ['earlier', active.id])
    expect(tracked(store)).toBe(expected)
    // The first run goes on in the cargo form on the project's first row; a later one shows the guide again.
    expect(store.dialog_of('cargo-form') !== null).toBe(first)
    expect(store.getState().view.guideHidden).toBe(false)
  })
})

describe('the demo and the help page’s example', () => {
  it.each([
    { name: TRAINING_PROJECT_NAME, load: (s: PlannerStore) => s.load_training_project() },
    { name: SAMPLE_PROJECT_NAME, load: (s: PlannerStore) => s.load_example_project() },
  ])('$name is added and calculated at once', async ({ name, load }) => {
    const { store, worker } = await laterStore()
    expect(await load(store)).toBe(true)
    const active = store.active_project()
    expect([active.name, store.workspace().projects.length]).toEqual([name, 2])
    expect(store.getState().runs.busy).toBe(true)
    expect((worker.posted as Project[]).map((p) => p.id)).toEqual([active.id])
  })

  it('the demo replaces the seed on the first run, and the tracker no longer follows anything', async () => {
    const { store } = await firstRunStore()
    expect(store.usage.start(store.active_project().id)).not.toBeNull()
    expect(await store.load_training_project()).toBe(true)
    console.log('PROBE', JSON.stringify(store.getState().runs.busy), store.can_edit(), JSON.stringify(store.getState().recovery.committing), store.getState().notice?.text)
    expect(store.workspace().projects.map((p) => p.name)).toEqual([TRAINING_PROJECT_NAME])
    expect([tracked(store), store.getState().view.guideHidden]).toEqual([false, false])
  })
})

describe('the demo asked for while a write is under way', () => {
  it('says to wait when asked for while a copy is written, and adds nothing', async () => {
    const fake = new FakeRecoveryStore()
    const store = testStore(fake)
    await store.start()
    expect(await store.start_first_project(project([row('a')], { id: 'earlier' }))).toBe(true)
    await idle(store)
    fake.holdCommits = true
    store.set_preferences({ labels: true })
    await until(() => !store.can_edit(), 'the automatic copy being written')
    expect(await store.load_training_project()).toBe(false)
    expect(store.getState().notice?.text).toBe(WAIT_FOR_SAVING)
    expect(store.workspace().projects.map((p) => p.id)).toEqual(['earlier'])
    fake.releaseCommits()
  })
})
