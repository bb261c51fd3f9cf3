import { describe, expect, it } from 'vitest'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import { fill } from '../../engine/core/messages'
import type { Plan } from '../../engine/core/model'
import { verify_plan } from '../../engine/core/verify'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { translate } from '../../engine/i18n'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { settle } from '../../tests/support/settle'
import { create_calculation } from './index'
import { calculate_button } from './planStatus'
import * as T from './texts'

function setup(withPlan = true) {
  const { job, plan } = stackedJob()
  const host = new FakeHost(job, withPlan ? plan : undefined)
  const calc = create_calculation(host, { createWorker: host.createWorker })
  return { host, calc, job, plan }
}

describe('calculate_plan', () => {
  it('fixture plan is valid', () => {
    const { job, plan } = stackedJob()
    expect(verify_plan(job, plan)).toBe(true)
  })

  it('commits a current result and reports busy only while it runs', async () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan(job)
    expect(calc.state).toMatchObject({ busy: true, calculating: true })
    expect(host.lastWorker.posted).toEqual([job])
    host.lastWorker.reply({ result: solve_plan(job) })
    await settle()
    expect(calc.state.busy).toBe(false)
    expect(host.lastWorker.terminated).toBe(1)
    expect(host.commits.map((c) => c.reason)).toEqual(['Пересчитана загрузка'])
    expect(host.notices).toEqual([fill(T.PLACED_ALL, 3)])
    // There was no plan before: nothing to step back to.
    expect(host.undo).toEqual([])
  })

  it.each([
    { name: 'a committed result stops the playback and shows every step', finish: 'result', step: 'all' },
    { name: 'a worker failure stops the playback and leaves the shown step', finish: 'failure', step: 4 },
    { name: 'a worker error stops the playback and leaves the shown step', finish: 'error', step: 4 },
  ] as const)('$name', async ({ finish, step }) => {
    const { host, calc, job } = setup(false)
    host.playing = true
    host.step = 4
    calc.calculate_plan(job)
    expect(host.playing).toBe(false)
    if (finish === 'result') host.lastWorker.reply({ result: solve_plan(job) })
    else if (finish === 'error') host.lastWorker.reply({ error: 'no room' })
    else host.lastWorker.fail()
    await settle()
    expect(host.step).toBe(step)
  })

  it('drops a reply that arrives in a later workspace epoch', async () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan(job)
    const worker = host.lastWorker
    host.epoch += 1
    worker.reply({ result: solve_plan(job) })
    await settle()
    expect(worker.terminated).toBe(1)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([])
  })

  it('drops the reply of a worker that a newer run superseded', async () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan(job)
    const first = host.lastWorker
    calc.calculate_plan(job)
    const second = host.lastWorker
    expect(first.terminated).toBe(1)
    first.reply({ result: solve_plan(job) })
    first.fail()
    await settle()
    expect(host.commits).toEqual([])
    expect(calc.state.busy).toBe(true)
    second.reply({ result: solve_plan(job) })
    await settle()
    expect(host.commits).toHaveLength(1)
  })

  it.each([
    { name: 'the same placements in a new plan object push no undo step', move: false, undo: 0 },
    { name: 'moved placements push one undo step with the previous plan', move: true, undo: 1 },
  ])('$name', async ({ move, undo }) => {
    const { host, calc, job, plan } = setup(true)
    calc.calculate_plan(job)
    const result: Plan = structuredClone(plan)
    if (move) result.placements[1] = { ...result.placements[1]!, x: 300 }
    host.lastWorker.reply({ result })
    await settle()
    expect(host.commits).toHaveLength(1)
    expect(host.undo).toHaveLength(undo)
    if (undo) expect(host.undo[0]!.plan).toEqual(plan)
  })

  it('drops a result computed for a project edited meanwhile, without a notice', async () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan(job)
    host.replaceProject({ ...job, cargo: job.cargo.map((r) => ({ ...r, weight: 11 })) })
    host.lastWorker.reply({ result: solve_plan(job) })
    await settle()
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([])
  })

  it('shows worker errors and worker failures as notices', async () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan(job)
    host.lastWorker.reply({ error: 'Ошибка расчёта' })
    calc.calculate_plan(job)
    host.lastWorker.fail()
    expect(host.notices).toEqual(['Ошибка расчёта', T.CALCULATION_FAILED])
    expect(calc.state.busy).toBe(false)
  })

  it('the cancel button stops the run silently and its late reply is ignored', async () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan(job)
    const worker = host.lastWorker
    calc.cancel_run()
    worker.reply({ result: solve_plan(job) })
    await settle()
    // Ended by the cancel, and once more by the reply that came from it after.
    expect(worker.terminated).toBeGreaterThan(0)
    expect(calc.state.busy).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([])
  })

  it('refuses a project without cargo or with validation messages before starting a worker', () => {
    const { host, calc, job } = setup(false)
    calc.calculate_plan({ ...job, cargo: [] })
    calc.calculate_plan({ ...job, strategy: 'fast' as never })
    expect(host.workers).toEqual([])
    expect(host.notices).toEqual([T.FIRST_ADD_CARGO, 'Неизвестная стратегия'])
  })
})

function optimisationReply(plan: Plan, fingerprint: string) {
  return { optimization: { fingerprint, candidates: [{ id: 'trial-1', title: 'Ниже центр тяжести', plan, quality: {} }], attempts: 7, duration: 5, baseline: {} } }
}

function axleReply(plan: Plan, fingerprint: string) {
  return { axleOptimization: { fingerprint, baseline: [], candidates: [{ id: 'axle-balanced', title: 'More even axle loads', plan, axles: [] }], attempts: 20, duration: 5, reason: null } }
}

const SEARCHES = [
  {
    name: 'optimisation',
    start: (c: ReturnType<typeof setup>['calc']) => c.optimise_layout(),
    reply: optimisationReply,
    accept: (c: ReturnType<typeof setup>['calc']) => c.accept_improvement({ id: 'trial-1' }),
    shown: (c: ReturnType<typeof setup>['calc']) => c.state.optimisation,
    reason: 'Принято улучшение: Ниже центр тяжести',
  },
  {
    name: 'axle balancing',
    start: (c: ReturnType<typeof setup>['calc']) => c.balance_axle_loads(),
    reply: axleReply,
    accept: (c: ReturnType<typeof setup>['calc']) => c.accept_axle_balance({ id: 'axle-balanced' }),
    shown: (c: ReturnType<typeof setup>['calc']) => c.state.axleBalance,
    reason: 'Принята балансировка по осям',
  },
]

describe.each(SEARCHES)('$name', ({ start, reply, accept, shown, reason }) => {
  it('reports progress, shows the result and accepts a candidate of it once', async () => {
    const { host, calc, job, plan } = setup(true)
    start(calc)
    expect(host.lastWorker.posted[0]).toMatchObject({ project: job, current: plan })
    host.lastWorker.reply({ progress: 3 })
    expect(calc.state).toMatchObject({ busy: true, attempts: 3 })
    host.lastWorker.reply(reply(structuredClone(plan), plan_fingerprint(job)))
    expect(calc.state.busy).toBe(false)
    expect(shown(calc)).not.toBeNull()
    expect(await accept(calc)).toBe(true)
    expect(host.commits.map((c) => c.reason)).toEqual([reason])
    expect(host.undo).toHaveLength(1)
    expect(shown(calc)).toBeNull()
  })

  it.each([
    { change: 'the plan was recalculated to an equal plan object', apply: (h: FakeHost, p: Plan) => h.storePlan(p) },
    { change: 'the workspace was reopened', apply: (h: FakeHost) => void (h.epoch += 1) },
    { change: 'the project was edited', apply: (h: FakeHost) => h.replaceProject({ ...h.activeProject()!, strategy: 'balanced' }) },
  ])('refuses the candidate after $change', async ({ apply }) => {
    const { host, calc, job, plan } = setup(true)
    start(calc)
    host.lastWorker.reply(reply(structuredClone(plan), plan_fingerprint(job)))
    apply(host, plan)
    expect(await accept(calc)).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([T.DATA_CHANGED])
    expect(shown(calc)).toBeNull()
  })

  it('keeps no result computed for a plan replaced during the search', () => {
    const { host, calc, job, plan } = setup(true)
    start(calc)
    host.storePlan(plan)
    host.lastWorker.reply(reply(structuredClone(plan), plan_fingerprint(job)))
    expect(shown(calc)).toBeNull()
  })

  it('does not start without a current plan, and stops on request with a notice', () => {
    const { host, calc } = setup(false)
    start(calc)
    expect(host.workers).toEqual([])
    const other = setup(true)
    start(other.calc)
    other.calc.stop_search()
    expect(other.host.lastWorker.terminated).toBe(1)
    expect(other.calc.state.busy).toBe(false)
    expect(other.host.notices).toEqual([T.SEARCH_STOPPED])
  })
})

describe('calculate_button', () => {
  const { job, plan } = stackedJob()
  it.each([
    { name: 'a busy run is cancelled, never undone', plan, busy: true, label: T.CANCEL_RUN, action: 'cancel', english: 'Cancel' },
    { name: 'a current plan is recalculated', plan, busy: false, label: T.RECALCULATE, action: 'calculate', english: 'Recalculate' },
    { name: 'no plan is calculated', plan: undefined, busy: false, label: T.CALCULATE_LOADING, action: 'calculate', english: 'Calculate loading' },
  ])('$name', ({ plan: p, busy, label, action, english }) => {
    const button = calculate_button(job, p, { busy }, true)
    expect(button).toEqual({ label, action, disabled: false })
    expect(translate('en', button.label)).toBe(english)
  })

  it('is disabled while edits are refused or the project has no units', () => {
    expect(calculate_button(job, undefined, { busy: false }, false).disabled).toBe(true)
    expect(calculate_button({ ...job, cargo: [] }, undefined, { busy: false }, true).disabled).toBe(true)
  })
})
