// The fleet dialog's search run: what of its worker's messages reaches the dialog, and how a search ends.
import { describe, expect, it } from 'vitest'
import type { FleetOptions, Project } from '../../engine/core/model'
import { select_fleet } from '../../engine/solvers/fleetSearch'
import { FLEET_CHECK_PRESETS } from '../../engine/solvers/fleetTexts'
import { project, row } from '../../tests/planner/fixtures'
import { FakeWorker } from '../../tests/support/workers'
import { create_fleet_search, FLEET_WATCHDOG_MS, IDLE_FLEET_SEARCH, type FleetSearchState } from './fleetSearchRun'
import { FLEET_RUN } from './fleetRunTexts'

const options: FleetOptions = { presetIds: ['40hc', '20dc'], maxVehicles: 10, objective: 'units', rates: {}, currency: 'EUR', rateDate: '2026-12-15' }
const job = project([row('a', { quantity: 4 })])
const found = select_fleet(structuredClone(job), options)

function harness() {
  const workers: FakeWorker[] = []
  const timers: { callback: () => void; ms: number; cleared: boolean }[] = []
  const h = { project: job as Project, state: IDLE_FLEET_SEARCH as FleetSearchState, snapshots: 0, refuse: null as string | null, applying: false }
  const search = create_fleet_search(
    {
      activeProject: () => h.project,
      state: () => h.state,
      publish: (s) => (h.state = s),
      timers: {
        setTimeout: (callback, ms) => timers.push({ callback, ms, cleared: false }) - 1,
        clearTimeout: (handle) => {
          if (typeof handle === 'number' && timers[handle]) timers[handle]!.cleared = true
        },
      },
      take_snapshot: () => {
        if (h.refuse) throw new Error(h.refuse)
        h.snapshots += 1
      },
      applying: () => h.applying,
    },
    () => {
      const worker = new FakeWorker()
      workers.push(worker)
      return worker
    },
  )
  search.open()
  return { h, search, workers, timers }
}

describe('the fleet search run', () => {
  it('takes a snapshot, reports progress and shows the result with the first qualifying option chosen', () => {
    const { h, search, workers, timers } = harness()
    search.search(options)
    expect([h.snapshots, h.state.phase, timers[0]!.ms]).toEqual([1, 'searching', FLEET_WATCHDOG_MS])
    workers[0]!.reply({ progress: { attempts: 2, total: 9 } })
    expect(h.state.progress).toEqual({ attempts: 2, total: 9 })
    workers[0]!.reply({ result: found })
    expect(h.state.phase).toBe('results')
    expect(h.state.chosenId).toBe('20dc-1')
    expect([workers[0]!.terminated, timers[0]!.cleared]).toEqual([1, true])
    search.choose('current')
    expect(h.state.chosenId).toBe('current')
  })

  it.each([
    { name: 'the worker error is shown', act: (w: FakeWorker) => w.reply({ error: 'Добавьте груз перед подбором транспорта.' }), want: 'Добавьте груз перед подбором транспорта.' },
    { name: 'a result for another project is refused', act: (w: FakeWorker) => w.reply({ result: { ...found, fingerprint: 'other' } }), want: FLEET_RUN.incomplete },
    { name: 'a worker that fails to run', act: (w: FakeWorker) => w.fail(), want: FLEET_RUN.incomplete },
  ])('$name', ({ act, want }) => {
    const { h, search, workers } = harness()
    search.search(options)
    act(workers[0]!)
    expect([h.state.phase, h.state.message, h.state.result]).toEqual(['idle', want, null])
  })

  it('ends a silent search at the watchdog and ignores its late answer', () => {
    const { h, search, workers, timers } = harness()
    search.search(options)
    timers[0]!.callback()
    expect([h.state.phase, h.state.message, workers[0]!.terminated]).toEqual(['idle', FLEET_RUN.timeout, 1])
    workers[0]!.reply({ result: found })
    expect(h.state.result).toBeNull()
  })

  it.each([
    { name: 'options the search refuses say why and start nothing', request: { ...options, presetIds: [] }, refuse: null, want: FLEET_CHECK_PRESETS },
    { name: 'a snapshot the shell refuses', request: options, refuse: 'Дождитесь окончания сохранения и повторите изменение.', want: FLEET_RUN.startFailed },
  ])('$name', ({ request, refuse, want }) => {
    const { h, search, workers } = harness()
    h.refuse = refuse
    search.search(request)
    expect([h.state.phase, h.state.message, workers.length]).toEqual(['idle', want, 0])
  })

  it.each([
    { name: 'an edit discards the search and says the data changed', applying: false, message: FLEET_RUN.dataChanged, phase: 'idle' },
    { name: 'the fleet being applied discards it without a word', applying: true, message: null, phase: 'searching' },
  ])('$name', ({ applying, message, phase }) => {
    const { h, search, workers } = harness()
    search.search(options)
    h.applying = applying
    h.project = { ...job, cargo: [row('a', { quantity: 5 })] }
    search.project_changed()
    expect([h.state.message, h.state.phase, workers[0]!.terminated]).toEqual([message, phase, 1])
    workers[0]!.reply({ result: found })
    expect(h.state.result).toBeNull()
  })

  it('"Stop search" ends it, and closing the dialog leaves nothing behind', () => {
    const { h, search, workers } = harness()
    search.search(options)
    search.stop()
    expect([h.state.phase, h.state.message, workers[0]!.terminated]).toEqual(['idle', FLEET_RUN.cancelled, 1])
    search.close()
    expect(h.state).toBe(IDLE_FLEET_SEARCH)
  })
})
