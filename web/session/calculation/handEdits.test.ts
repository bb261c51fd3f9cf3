import { describe, expect, it } from 'vitest'
import { at, palletRow, planOf, project, row } from '../../tests/planner/fixtures'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import { validate_project } from '../../engine/core/validate'
import { select_fleet } from '../../engine/solvers/fleetSearch'
import { REASON_FLEET_APPLIED } from '../../engine/workspace/changeReasons'
import { dialogue_state_key } from '../../engine/workspace/dialogueStateKey'
import type { Plan } from '../../engine/core/model'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { panel_state_key, same_unit_set } from './editRules'
import { create_calculation } from './index'
import * as T from './texts'

function setup(job = stackedJob().job, plan: Plan | undefined = stackedJob().plan) {
  const host = new FakeHost(job, plan)
  return { host, calc: create_calculation(host, { createWorker: host.createWorker, now: () => Date.UTC(2026, 0, 2) }) }
}

/** Three units stacked on each other. */
function tower() {
  const r = row('t', { quantity: 3, length: 50, width: 50, height: 40 })
  const job = project([r])
  return { job, plan: planOf(job, [at(r, 1, 0, 0, 0, 1), at(r, 2, 0, 0, 40, 2), at(r, 3, 0, 0, 80, 3)]) }
}

describe('toggle_pin', () => {
  it('pins a unit on the third tier together with the two below it, supporters first', async () => {
    const { job, plan } = tower()
    const { host, calc } = setup(job, plan)
    expect(await calc.toggle_pin('t:3')).toBe(true)
    expect(host.activeProject()!.fixedPlacements!.map((p) => p.unitId)).toEqual(['t:1', 't:2', 't:3'])
    expect(host.commits[0]!.reason).toBe('Закреплено положение')
    expect(host.undo).toHaveLength(1)
  })

  it('refuses to unpin the base while the top stays pinned, and unpins the top alone', async () => {
    const { job, plan } = tower()
    const { host, calc } = setup(job, plan)
    await calc.toggle_pin('t:3')
    expect(await calc.toggle_pin('t:1')).toBe(false)
    expect(host.notices.at(-1)).toBe(T.BASE_UNPIN_REFUSED)
    expect(await calc.toggle_pin('t:3')).toBe(true)
    expect(host.activeProject()!.fixedPlacements!.map((p) => p.unitId)).toEqual(['t:1', 't:2'])
  })
})

describe('same_unit_set', () => {
  const src = row('src', { name: 'Carton', length: 40, width: 30, height: 20, weight: 5, quantity: 2 })
  it.each([
    { name: 'boxes turned into a pallet of the same boxes', before: [src], after: [palletRow('pal', 2)], same: true },
    { name: 'a box lost on the way', before: [src], after: [palletRow('pal', 1)], same: false },
    { name: 'a box whose mass changed', before: [{ ...src, weight: 6 }], after: [palletRow('pal', 2)], same: false },
    { name: 'unchanged rows', before: [src], after: [src], same: true },
  ])('$name', ({ before, after, same }) => expect(same_unit_set(before, after)).toBe(same))

  it('apply_pallets refuses a result built from a project that changed afterwards', async () => {
    const { host, calc } = setup()
    const key = JSON.stringify(host.activeProject())
    host.replaceProject({ ...host.activeProject()!, name: 'Renamed' })
    expect(await calc.apply_pallets(host.activeProject()!.cargo, key)).toBe(false)
    expect(host.notices).toEqual([T.PALLET_PROJECT_CHANGED])
  })
})

describe('panel saves', () => {
  const record = { version: 1 as const, bindings: [] }
  it.each([
    { name: 'the key they were opened with', stale: (h: FakeHost) => h, ok: true },
    { name: 'a recalculated plan', stale: (h: FakeHost) => h.storePlan({ ...h.workspace().plans.p1!, placements: h.workspace().plans.p1!.placements.map((p, i) => (i === 1 ? { ...p, x: 300 } : p)) }), ok: false },
    { name: 'another workspace epoch', stale: (h: FakeHost) => void (h.epoch += 1), ok: false },
  ])('save only with $name', async ({ stale, ok }) => {
    const { host, calc } = setup()
    const project = host.activeProject()!
    const capture = { expectedKey: panel_state_key(project, host.workspace().plans[project.id]), projectId: project.id, epoch: 0 }
    stale(host)
    expect(await calc.save_unit_identifiers(record, capture)).toBe(ok)
    expect(host.commits.map((c) => c.reason)).toEqual(ok ? ['Обновлены внешние коды грузовых мест'] : [])
  })
})

describe('manual editing', () => {
  it('begin_manual_build commits the empty plan and opens the editor in build mode', async () => {
    const { host, calc } = setup()
    expect(await calc.begin_manual_build()).toBe(true)
    const plan = host.workspace().plans.p1!
    expect(plan.placements).toEqual([])
    expect(plan.unplaced.map((u) => u.reason)).toEqual(['Ещё не размещён вручную', 'Ещё не размещён вручную', 'Ещё не размещён вручную'])
    expect(host.editorOpened).toEqual([true])
    expect(host.undo).toHaveLength(1)
  })

  it('begin_manual_build while the workspace is being saved changes nothing and asks for the press again', async () => {
    const { host, calc } = setup()
    const before = host.workspace().plans.p1
    host.editable = false
    expect(await calc.begin_manual_build()).toBe(false)
    expect(host.notices).toEqual([T.WAIT_FOR_SAVING])
    expect(host.workspace().plans.p1).toBe(before)
    expect(host.editorOpened).toEqual([])
    expect(host.undo).toHaveLength(0)
  })

  it('apply_editor_change refuses an edit prepared on a plan that has since been replaced', async () => {
    const { host, calc } = setup()
    const openedOn = host.workspace().plans.p1!
    const edited = { ...openedOn, placements: openedOn.placements.map((p, i) => (i === 1 ? { ...p, x: 300 } : p)) }
    host.storePlan(openedOn)
    expect(await calc.apply_editor_change(openedOn, edited, null)).toBe(false)
    expect(host.notices).toEqual([T.EDITOR_PLAN_CHANGED])
    const fresh = host.workspace().plans.p1!
    expect(await calc.apply_editor_change(fresh, { ...edited, fingerprint: plan_fingerprint(host.activeProject()!) }, 'a:2')).toBe(true)
    expect(host.selected).toBe('a:2')
  })

  it('the position dialog shows a refused move in place and commits a valid one', async () => {
    const { host, calc } = setup()
    const unit = host.workspace().plans.p1!.placements[1]!
    expect(await calc.apply_position(unit.unitId, { ...unit, x: 580 })).toMatchObject({ ok: false })
    expect(host.commits).toEqual([])
    expect(await calc.apply_position(unit.unitId, { ...unit, x: 300 })).toEqual({ ok: true })
    expect(host.commits.map((c) => c.reason)).toEqual(['Ручное перемещение груза'])
    expect(host.notices).toEqual([T.POSITION_SAVED])
  })
})

describe('AI proposal', () => {
  it('is not accepted while the workspace is being saved, and the press is asked for again', async () => {
    const { host, calc } = setup()
    const project = host.activeProject()!
    const plan = host.workspace().plans.p1!
    host.editable = false
    expect(await calc.accept_ai_proposal({ project, plan }, dialogue_state_key(project, plan))).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([T.WAIT_FOR_SAVING])
    expect(host.undo).toHaveLength(0)
  })
})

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
    const { host, calc } = setup()
    expect(calc.open_fleet_search()).toBe(true)
    expect(host.fleetDialog).toBe(true)
    const { plan, candidate, result } = currentFleet(host)
    host.storePlan(plan)
    expect(await calc.apply_fleet(candidate, result)).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual([T.DATA_CHANGED])
    expect(calc.state.fleetApplying).toBe(false)
  })

  it('refuses to apply a fleet while the workspace is being saved, and asks for the press again', async () => {
    const { host, calc } = setup()
    expect(calc.open_fleet_search()).toBe(true)
    const { candidate, result } = currentFleet(host)
    host.editable = false
    expect(await calc.apply_fleet(candidate, result)).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([T.WAIT_FOR_SAVING])
    expect(host.fleetDialog).toBe(true)
  })

  const stacked = stackedJob()
  const badRow = row('bad', { length: 0 })
  it.each([
    { name: 'without cargo', job: project([]), before: () => {}, notice: T.FIRST_ADD_CARGO },
    { name: 'with a project check message', job: project([badRow]), before: () => {}, notice: validate_project(project([badRow]))[0] },
    { name: 'while editing is blocked', job: stacked.job, before: (host: FakeHost) => void (host.editable = false), notice: undefined },
    { name: 'while a calculation runs', job: stacked.job, before: (_host: FakeHost, calc: ReturnType<typeof setup>['calc']) => void calc.calculate_plan(stacked.job), notice: undefined },
  ])('does not open $name', ({ job, before, notice }) => {
    const { host, calc } = setup(job, undefined)
    before(host, calc)
    host.playing = true
    expect(calc.open_fleet_search()).toBe(false)
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual(notice === undefined ? [] : [notice])
    expect(host.playing).toBe(true)
  })

  it('opens with the playback stopped, and closes once its snapshot stops matching', () => {
    const { host, calc } = setup()
    host.playing = true
    expect(calc.open_fleet_search()).toBe(true)
    expect(host.playing).toBe(false)
    calc.check_fleet_dialog()
    expect(host.fleetDialog).toBe(true)
    host.storePlan(host.workspace().plans.p1)
    calc.check_fleet_dialog()
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual([T.DATA_CHANGED])
  })

  it('refuses a search start while saving, or for a project that is no longer the one shown', () => {
    const { host, calc } = setup()
    const shown = host.activeProject()!
    expect(calc.take_fleet_snapshot(shown).projectId).toBe(shown.id)
    expect(() => calc.take_fleet_snapshot(structuredClone(shown))).toThrow(T.DATA_CHANGED)
    host.editable = false
    expect(() => calc.take_fleet_snapshot(shown)).toThrow(T.WAIT_FOR_SAVING)
  })

  it('applies a searched fleet with its plan as one undo step, keeping the search options in the project', async () => {
    const { host, calc } = setup()
    const before = host.activeProject()!
    const storedBefore = host.workspace().plans.p1
    expect(calc.open_fleet_search()).toBe(true)
    calc.take_fleet_snapshot(before)
    const options = { presetIds: ['20dc'], maxVehicles: 3, objective: 'cost' as const, rates: { '20dc': 1200.5 }, currency: 'USD', rateDate: '2026-01-02' }
    const result = select_fleet(structuredClone(before), options)
    const candidate = result.candidates.find((c) => c.id === '20dc-1')!
    expect(candidate.unplaced).toBe(0)
    expect(await calc.apply_fleet(candidate, result)).toBe(true)
    expect(host.commits.map((c) => c.reason)).toEqual([REASON_FLEET_APPLIED])
    const applied = host.activeProject()!
    expect(applied.equipment).toEqual(candidate.project.equipment)
    expect(applied.fleetComparison).toMatchObject({ presetIds: ['20dc'], objective: 'cost', currency: 'USD', rates: { '20dc': 1200.5 } })
    expect(host.workspace().plans.p1).toBe(candidate.plan)
    expect(host.undo).toEqual([{ project: before, plan: storedBefore }])
    expect(host.fleetDialog).toBe(false)
    expect(host.notices).toEqual([T.FLEET_APPLIED])
    expect(calc.state.fleetApplying).toBe(false)
  })
})
