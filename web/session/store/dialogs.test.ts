import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { new_project } from '../../engine/core'
import { row } from '../../tests/planner/fixtures'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { filePanel, noCalculationWorker, testStore } from '../../tests/support/testStore'
import { NO_DIALOGS, open_dialog_of, open_dialogs, page_dialog, with_dialog, without_dialogs, type OpenDialogs, type PlannerDialog } from './dialogs'
import { AUTO_CALCULATION_DELAY_MS, type PlannerStore } from './store'

const opened = (...dialogs: PlannerDialog[]): OpenDialogs => dialogs.reduce(with_dialog, NO_DIALOGS)
const kinds = (open: OpenDialogs) => open_dialogs(open).map((dialog) => dialog.kind)

describe('the dialog register', () => {
  it.each([
    { name: 'a page dialog replaces the page dialog open', open: opened({ kind: 'history' }, { kind: 'about' }), want: ['about'] },
    { name: 'a page dialog opens over the fleet selection, which stays beneath', open: opened({ kind: 'fleet' }, { kind: 'project-settings' }), want: ['fleet', 'project-settings'] },
    { name: 'a second page dialog over the fleet selection replaces the first', open: opened({ kind: 'fleet' }, { kind: 'project-settings' }, { kind: 'cloud' }), want: ['fleet', 'cloud'] },
    { name: 'the same kind asked again stays where it stands', open: opened({ kind: 'cloud' }, { kind: 'fleet' }, { kind: 'cloud', reason: 'share' }), want: ['cloud', 'fleet'] },
  ])('$name', ({ open, want }) => expect(kinds(open)).toEqual(want))

  it('takes the new value of a kind asked for again, and finds each kind in front or beneath', () => {
    const open = opened({ kind: 'cloud' }, { kind: 'fleet' }, { kind: 'cloud', reason: 'share' })
    expect(open.dialog).toEqual({ kind: 'fleet' })
    expect(open_dialog_of(open, 'cloud')).toEqual({ kind: 'cloud', reason: 'share' })
    expect(page_dialog(open)).toEqual({ kind: 'cloud', reason: 'share' })
    expect(open_dialog_of(open, 'history')).toBeNull()
  })

  it.each([
    { name: 'the page dialog closed brings the fleet selection to the front', closes: 'page', want: { dialog: { kind: 'fleet' }, dialogsBeneath: [] } },
    { name: 'the fleet selection closed leaves the page dialog', closes: 'fleet', want: { dialog: { kind: 'personal-ai' }, dialogsBeneath: [] } },
  ])('$name', ({ closes, want }) => {
    const open = opened({ kind: 'fleet' }, { kind: 'personal-ai' })
    expect(without_dialogs(open, (dialog) => (closes === 'fleet' ? dialog.kind === 'fleet' : dialog.kind !== 'fleet'))).toEqual(want)
  })

  it('closing a kind that is not open changes nothing', () => {
    const open = opened({ kind: 'history' })
    expect(without_dialogs(open, (dialog) => dialog.kind === 'fleet')).toBe(open)
  })
})

describe('the automatic calculation and the fleet selection', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] })
    vi.setSystemTime(new Date('2026-03-01T10:00:00.000Z'))
  })
  afterEach(() => vi.useRealTimers())

  const realImmediate = globalThis.setImmediate
  async function settle(rounds = 30): Promise<void> {
    for (let i = 0; i < rounds; i++) await new Promise((resolve) => realImmediate(resolve))
  }

  /** A recovery copy whose active project has cargo and no plan, written in the full experience. */
  async function storedFullWorkspace(): Promise<FakeRecoveryStore> {
    const fake = new FakeRecoveryStore()
    const first = testStore(fake)
    await first.start()
    expect(await first.start_first_project({ ...new_project(Date.now()), cargo: [row('a', { name: 'Box', quantity: 3 })] })).toBe(true)
    first.set_preferences({ plannerExperience: 'full' })
    await vi.advanceTimersByTimeAsync(1_000)
    await settle()
    return fake
  }

  it.each([
    { name: 'without the fleet selection the calculation starts', act: () => {}, runs: 1 },
    { name: 'the fleet selection open holds it', act: (s: PlannerStore) => s.fleet.open_fleet_search(), runs: 0 },
    { name: 'a page dialog over the fleet selection still holds it', act: (s: PlannerStore) => (s.fleet.open_fleet_search(), s.open_dialog({ kind: 'about' })), runs: 0 },
    { name: 'the fleet selection closed again releases it', act: (s: PlannerStore) => (s.fleet.open_fleet_search(), s.fleet.close_fleet_search()), runs: 1 },
  ])('$name', async ({ act, runs }) => {
    const fake = await storedFullWorkspace()
    const calculate = vi.fn()
    const store = testStore(fake, { calculations: (host) => ({ ...noCalculationWorker(host), calculate_plan: calculate }) })
    await store.start()
    await settle()
    expect(store.getState().experience.experience).toBe('full')
    act(store)
    await vi.advanceTimersByTimeAsync(AUTO_CALCULATION_DELAY_MS)
    expect(calculate).toHaveBeenCalledTimes(runs)
  })
})

describe('the workspace file panels in the register', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] })
    vi.setSystemTime(new Date('2026-03-01T10:00:00.000Z'))
  })
  afterEach(() => vi.useRealTimers())

  async function startedStore(): Promise<PlannerStore> {
    const store = testStore(new FakeRecoveryStore())
    await store.start()
    expect(await store.start_first_project({ ...new_project(Date.now()), cargo: [row('a', { name: 'Box', quantity: 3 })] })).toBe(true)
    return store
  }
  const shown = (store: PlannerStore) => kinds(store.getState().view)

  it('opens the panel the controller shows, and the controller closes it', async () => {
    const store = await startedStore()
    store.recovery.show_panel('manage')
    expect(store.getState().view.dialog).toEqual({ kind: 'workspace-file', panel: 'manage' })
    store.recovery.show_panel()
    expect(filePanel(store)).toBe('manage')
    store.recovery.close_panel()
    expect(store.getState().view.dialog).toBeNull()
  })

  it.each([
    {
      name: 'a save asked for in the cargo form leaves the form open beneath the save panel',
      act: (s: PlannerStore) => (s.open_cargo_form('a'), s.recovery.save()),
      want: ['cargo-form', 'workspace-file'],
      afterClose: ['cargo-form'],
    },
    {
      name: 'a dialog from the menu over the save panel leaves the panel beneath',
      act: (s: PlannerStore) => (s.recovery.save(), s.open_dialog({ kind: 'project-settings' })),
      want: ['workspace-file', 'project-settings'],
      afterClose: ['project-settings'],
    },
    {
      name: 'another project keeps the panel, which is the controller\'s to close',
      act: async (s: PlannerStore) => (s.open_dialog({ kind: 'history' }), s.recovery.save(), await s.add_project(new_project(Date.now()))),
      want: ['workspace-file'],
      afterClose: [],
    },
  ])('$name', async ({ act, want, afterClose }) => {
    const store = await startedStore()
    await act(store)
    expect(shown(store)).toEqual(want)
    expect(filePanel(store)).toBe('save')
    store.recovery.close_panel()
    expect(shown(store)).toEqual(afterClose)
  })

  it('closing the page dialog leaves the panel open', async () => {
    const store = await startedStore()
    store.open_cargo_form('a')
    store.recovery.save()
    store.close_dialog()
    expect(shown(store)).toEqual(['workspace-file'])
  })
})
