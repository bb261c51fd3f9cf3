import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { find_preset } from '../../engine/core/catalogue'
import type { FleetOptions } from '../../engine/core/model'
import { FLEET_CHECK_PRESETS, FLEET_NO_CARGO, FLEET_SEARCH_FAILED } from '../../engine/solvers/fleetTexts'
import { start_fleet_search, type FleetAnswer } from './fleetClient'
import { parse_fleet_reply, type FleetReply } from './fleetProtocol'
import { handle_fleet_message } from './fleetService'
import { FakeWorker } from '../../tests/support/workers'

const options: FleetOptions = { presetIds: ['40hc', '20dc'], maxVehicles: 10, objective: 'units', rates: {}, currency: 'EUR', rateDate: '2026-12-15' }
const job = project([row('a', { quantity: 4 })])

function run(data: unknown): FleetReply[] {
  const replies: FleetReply[] = []
  handle_fleet_message(structuredClone(data), (r) => replies.push(parse_fleet_reply(structuredClone(r))))
  return replies
}

describe('fleet worker messages', () => {
  it('reports progress before each solver run, then one result', () => {
    const replies = run({ project: job, options })
    const last = replies.at(-1)!
    if (!('result' in last)) throw new Error(JSON.stringify(last))
    const progress = replies.slice(0, -1)
    expect(progress).toHaveLength(last.result.attempts)
    expect(progress.map((p) => ('progress' in p ? p.progress.attempts : -1))).toEqual(progress.map((_, i) => i + 1))
    expect(last.result.candidates.map((c) => c.id)).toEqual(['20dc-1', 'current', '40hc-1'])
  })

  it.each([1500, 2500])('answers a job of %i units that one 40′ container holds with a result the page reads', (quantity) => {
    const boxes = project([row('box', { length: 15, width: 15, height: 15, weight: 1, quantity })], { equipment: { ...find_preset('40dc')!.equipment, count: 1 } })
    const last = run({ project: boxes, options: { ...options, presetIds: ['40dc', '20dc'] } }).at(-1)!
    if (!('result' in last)) throw new Error(JSON.stringify(last))
    const current = last.result.candidates.find((c) => c.current)
    expect({ placed: current?.placed, unplaced: current?.unplaced }).toEqual({ placed: quantity, unplaced: 0 })
  })

  it.each([
    { name: 'a refused option with its source text', data: { project: job, options: { ...options, presetIds: [] } }, want: FLEET_CHECK_PRESETS },
    { name: 'a project without cargo with its source text', data: { project: project([]), options }, want: FLEET_NO_CARGO },
    { name: 'a message of another shape with the general failure', data: { project: job }, want: FLEET_SEARCH_FAILED },
    { name: 'an unknown member with the general failure', data: { project: job, options, extra: 1 }, want: FLEET_SEARCH_FAILED },
  ])('answers $name and nothing else', ({ data, want }) => expect(run(data)).toEqual([{ error: want }]))
})

function started(worker = new FakeWorker()) {
  const progress: unknown[] = []
  const answers: FleetAnswer[] = []
  const search = start_fleet_search({ project: job, options }, { onProgress: (p) => progress.push(p), onAnswer: (a) => answers.push(a) }, () => worker)
  return { worker, progress, answers, search }
}

describe('start_fleet_search', () => {
  it('passes progress on, takes the first answer and terminates the worker', () => {
    const { worker, progress, answers } = started()
    expect(worker.posted).toEqual([{ project: job, options }])
    worker.reply({ progress: { attempts: 1, total: 3 } })
    worker.reply({ error: 'x' })
    worker.reply({ error: 'y' })
    worker.reply({ progress: { attempts: 2, total: 3 } })
    expect(progress).toEqual([{ attempts: 1, total: 3 }])
    expect(answers).toEqual([{ error: 'x' }])
    expect(worker.terminated).toBe(1)
  })

  it.each([
    { name: 'a reply of another shape', act: (w: FakeWorker) => w.reply({ result: 1 }) },
    { name: 'a worker that fails to run', act: (w: FakeWorker) => w.fail() },
  ])('reports $name as a failure', ({ act }) => {
    const { worker, answers } = started()
    act(worker)
    expect(answers).toEqual([{ failed: true }])
  })

  it('throws when no worker can be created, so the search never counts as started', () => {
    expect(() =>
      start_fleet_search({ project: job, options }, { onProgress: () => {}, onAnswer: () => {} }, () => {
        throw new Error('no workers')
      }),
    ).toThrow('no workers')
  })

  it('stops: the worker is terminated and its late messages are dropped', () => {
    const { worker, progress, answers, search } = started()
    search.stop()
    worker.reply({ progress: { attempts: 1, total: 3 } })
    worker.reply({ error: 'late' })
    expect(worker.terminated).toBe(1)
    expect([progress, answers]).toEqual([[], []])
  })
})
