import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { FleetOptions, Plan } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { check_fleet_options } from '../../engine/solvers/fleetOptions'
import { select_fleet } from '../../engine/solvers/fleetSearch'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { REASON_FLEET_APPLIED } from '../../engine/workspace/changeReasons'
import { WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { DATA_CHANGED, FIRST_ADD_CARGO } from '../shared/texts'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { accept_fleet_candidate, FLEET_APPLIED, FleetFlow, type FleetSearchSnapshot } from './fleetFlow'

const job = project([row('a', { quantity: 4 })])
const options: FleetOptions = { presetIds: ['40hc'], maxVehicles: 10, objective: 'units', rates: {}, currency: 'EUR', rateDate: '2026-12-15' }
const result = select_fleet(job, options)
const byId = (id: string) => result.candidates.find((c) => c.id === id)!

function present(plan: Plan | undefined) {
  const snapshot: FleetSearchSnapshot = { projectId: job.id, fingerprint: plan_fingerprint(job), plan, version: 'v1', epoch: 3 }
  return { snapshot, now: { project: job, plan, version: 'v1', epoch: 3 } }
}

describe('accept_fleet_candidate with a real search result', () => {
  it('builds the project with the candidate fleet', () => {
    const { snapshot, now } = present(undefined)
    const next = accept_fleet_candidate(snapshot, now, byId('40hc-1'), result, check_fleet_options)
    expect(next?.equipment.preset).toBe('40hc')
    expect(next?.cargo).toEqual(job.cargo)
  })

  it.each([
    { name: 'a later epoch', change: { epoch: 4 } },
    { name: 'another history version', change: { version: 'v2' } },
    { name: 'an edited cargo list', change: { project: { ...job, cargo: [row('a', { quantity: 5 })] } } },
  ])('refuses after $name', ({ change }) => {
    const { snapshot, now } = present(undefined)
    expect(accept_fleet_candidate(snapshot, { ...now, ...change }, byId('40hc-1'), result, check_fleet_options)).toBeNull()
  })

  it('refuses the current fleet while the plan is current and allows it without one', () => {
    const current = present(solve_plan(job))
    expect(accept_fleet_candidate(current.snapshot, current.now, byId('current'), result, check_fleet_options)).toBeNull()
    const none = present(undefined)
    expect(accept_fleet_candidate(none.snapshot, none.now, byId('current'), result, check_fleet_options)).not.toBeNull()
  })

  it('refuses a candidate that is not one of the result', () => {
    const { snapshot, now } = present(undefined)
    expect(accept_fleet_candidate(snapshot, now, structuredClone(byId('40hc-1')), result, check_fleet_options)).toBeNull()
  })
})

function setup(job = stackedJob().job, plan: Plan | undefined = stackedJob().plan) {
  const host = new FakeHost(job, plan)
  return { host, fleet: new FleetFlow(host) }
}

describe('fleet selection', () => {
  /** The active project's own fleet as a search's only candidate. */
  function currentFleet(host: FakeHost) {
    const project = host.activeProject()!
    const plan = host.workspace().plans.p1!
    const candidate = { id: 'current', project, plan, vehicleCount: 1, placed: 3, unplaced: 0, fill: 1, transportCost: null, current: false, pareto: true }
    const options = { presetIds: ['40hc'], maxVehicles: 10, objective: 'units' as const, rates: {}, currency: 'EUR', rateDate: '2026-01-02' }
    return { plan, candidate, result: { fingerprint: plan_fingerprint(project), candidates: [candidate], attempts: 1, duration: 1, limited: false, errors: [], options } }
  }

  it('closes the dialog and refuses to apply a fleet once the plan it was searched for is replaced', async () => {
    const { host, fleet } = setup()
    expect(fleet.open_fleet_search()).toBe(true)
    expect(host.fleetDialog).toBe(true)
    const { plan, candidate, result } = currentFleet(host)
    host.storePlan(plan)
    expect(await fleet.apply_fleet(candidate, result)).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual([DATA_CHANGED])
    expect(fleet.applying()).toBe(false)
  })

  it('refuses to apply a fleet while the workspace is being saved, and asks for the press again', async () => {
    const { host, fleet } = setup()
    expect(fleet.open_fleet_search()).toBe(true)
    const { candidate, result } = currentFleet(host)
    host.editable = false
    expect(await fleet.apply_fleet(candidate, result)).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([WAIT_FOR_SAVING])
    expect(host.fleetDialog).toBe(true)
  })

  const stacked = stackedJob()
  const badRow = row('bad', { length: 0 })
  it.each([
    { name: 'without cargo', job: project([]), before: () => {}, notice: FIRST_ADD_CARGO },
    { name: 'with a project check message', job: project([badRow]), before: () => {}, notice: validate_project(project([badRow]))[0] },
    { name: 'while editing is blocked', job: stacked.job, before: (host: FakeHost) => void (host.editable = false), notice: undefined },
    { name: 'while a calculation runs', job: stacked.job, before: (host: FakeHost) => void host.calculate_plan(stacked.job), notice: undefined },
  ])('does not open $name', ({ job, before, notice }) => {
    const { host, fleet } = setup(job, undefined)
    before(host)
    host.playing = true
    expect(fleet.open_fleet_search()).toBe(false)
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual(notice === undefined ? [] : [notice])
    expect(host.playing).toBe(true)
  })

  it('opens with the playback stopped, and closes once its snapshot stops matching', () => {
    const { host, fleet } = setup()
    host.playing = true
    expect(fleet.open_fleet_search()).toBe(true)
    expect(host.playing).toBe(false)
    fleet.check_fleet_dialog()
    expect(host.fleetDialog).toBe(true)
    host.storePlan(host.workspace().plans.p1)
    fleet.check_fleet_dialog()
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual([DATA_CHANGED])
  })

  it('says nothing of a change once the dialog was closed from elsewhere, as an accepted proposal closes it', () => {
    const { host, fleet } = setup()
    expect(fleet.open_fleet_search()).toBe(true)
    host.close_fleet_dialog()
    host.storePlan(host.workspace().plans.p1)
    fleet.check_fleet_dialog()
    expect(host.notices).toEqual([])
  })

  it('refuses a search start while saving, or for a project that is no longer the one shown', () => {
    const { host, fleet } = setup()
    const shown = host.activeProject()!
    expect(fleet.take_fleet_snapshot(shown).projectId).toBe(shown.id)
    expect(() => fleet.take_fleet_snapshot(structuredClone(shown))).toThrow(DATA_CHANGED)
    host.editable = false
    expect(() => fleet.take_fleet_snapshot(shown)).toThrow(WAIT_FOR_SAVING)
  })

  it('applies a searched fleet with its plan as one undo step, keeping the search options in the project', async () => {
    const { host, fleet } = setup()
    const before = host.activeProject()!
    const storedBefore = host.workspace().plans.p1
    expect(fleet.open_fleet_search()).toBe(true)
    fleet.take_fleet_snapshot(before)
    const options = { presetIds: ['20dc'], maxVehicles: 3, objective: 'cost' as const, rates: { '20dc': 1200.5 }, currency: 'USD', rateDate: '2026-01-02' }
    const result = select_fleet(structuredClone(before), options)
    const candidate = result.candidates.find((c) => c.id === '20dc-1')!
    expect(candidate.unplaced).toBe(0)
    expect(await fleet.apply_fleet(candidate, result)).toBe(true)
    expect(host.commits.map((c) => c.reason)).toEqual([REASON_FLEET_APPLIED])
    const applied = host.activeProject()!
    expect(applied.equipment).toEqual(candidate.project.equipment)
    expect(applied.fleetComparison).toMatchObject({ presetIds: ['20dc'], objective: 'cost', currency: 'USD', rates: { '20dc': 1200.5 } })
    expect(host.workspace().plans.p1).toBe(candidate.plan)
    expect(host.undo).toEqual([{ project: before, plan: storedBefore }])
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual([FLEET_APPLIED])
    expect(fleet.applying()).toBe(false)
  })
})
