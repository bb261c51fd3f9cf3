import { describe, expect, it } from 'vitest'
import { PLAN_NOT_CURRENT } from '../../engine/core/analysisTexts'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { verify_plan } from '../../engine/core/verify'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { PACKING_OPERATIONS } from './packingOperations'
import { is_final_reply, parse_packing_reply, type PackingReply } from './packingProtocol'
import { handle_packing_message, type PackingOperations } from './packingService'

const OPERATIONS: PackingOperations = PACKING_OPERATIONS
const job = () => project([row('a', { quantity: 3 }), row('b', { length: 60, width: 40, height: 30, quantity: 4 })])

function run(data: unknown, operations: PackingOperations = OPERATIONS): PackingReply[] {
  const replies: PackingReply[] = []
  handle_packing_message(structuredClone(data), (r) => replies.push(parse_packing_reply(structuredClone(r))), operations)
  return replies
}

describe('packing worker messages', () => {
  it('answers a calculation with one result that verifies', () => {
    const p = project([row('a', { quantity: 3 })])
    const replies = run(p)
    expect(replies).toHaveLength(1)
    const reply = replies[0]!
    expect('result' in reply && verify_plan(p, reply.result)).toBe(true)
  })

  it('answers an invalid project with one error holding every message, one per line', () => {
    const replies = run(project([row('a', { name: '' })], { strategy: 'fast' as never }))
    expect(replies).toEqual([{ error: 'Укажите название каждого груза\nНеизвестная стратегия' }])
  })

  it('gives the messages that carry limits in English with their values', () => {
    const over = project([row('a', { quantity: 300 }), row('b', { quantity: 300 })])
    expect(run(over)).toEqual([
      { error: 'Automatic planning above 500 units requires a complete layout of identical boxes. Change the vehicle or constraints, or build the plan manually.' },
    ])
    const tooMany = project([row('a', { quantity: 2600 })])
    expect(run(tooMany)).toEqual([{ error: 'A project can contain up to 2500 source units, including pallet contents.' }])
  })

  it('answers a failure that is no error object with the general text', () => {
    const throwing: PackingOperations = {
      calculate: () => {
        throw 42
      },
    }
    expect(run(project([]), throwing)).toEqual([{ error: 'Ошибка расчёта' }])
  })

  it('sends progress only before the one final reply of a search, any operation but axles meaning the optimisation', () => {
    const seen: string[] = []
    const operations: PackingOperations = {
      ...OPERATIONS,
      optimize: {
        reply: 'optimization',
        run: (_p, current, progress) => {
          seen.push('optimize')
          for (let k = 1; k <= 3; k++) progress(k)
          return { current }
        },
      },
      'optimize-axles': { reply: 'axleOptimization', run: () => (seen.push('axles'), { reason: 'x' }) },
    }
    const replies = run({ operation: 'anything', project: {}, current: 7 }, operations)
    expect(replies).toEqual([{ progress: 1 }, { progress: 2 }, { progress: 3 }, { optimization: { current: 7 } }])
    expect(replies.filter(is_final_reply)).toHaveLength(1)
    expect(run({ operation: 'optimize-axles', project: {}, current: null }, operations)).toEqual([{ axleOptimization: { reason: 'x' } }])
    expect(seen).toEqual(['optimize', 'axles'])
  })

  it('answers a search the worker cannot run with an error', () => {
    expect(run({ operation: 'optimize', project: {}, current: null }, { calculate: OPERATIONS.calculate })).toEqual([{ error: 'Ошибка расчёта' }])
  })

  it('runs the optimiser for any operation but the axle search, numbering progress from 1 before one final reply', () => {
    const p = job()
    const replies = run({ operation: 'something-else', project: p, current: solve_plan(p) })
    expect(replies.filter(is_final_reply)).toHaveLength(1)
    expect('optimization' in replies.at(-1)!).toBe(true)
    const progress = replies.slice(0, -1).map((r) => ('progress' in r ? r.progress : -1))
    expect(progress.length).toBeGreaterThanOrEqual(1)
    expect(progress.length).toBeLessThanOrEqual(18)
    expect(progress).toEqual(progress.map((_, i) => i + 1))
  })

  it('reports the quality of a freshly solved plan as the baseline of an optimisation without a current plan', () => {
    const last = run({ operation: 'optimize', project: job() }).at(-1)!
    expect('optimization' in last && (last.optimization as { baseline: { placed: number } }).baseline.placed).toBe(7)
  })

  it('refuses an axle search on a plan that no longer verifies, without progress', () => {
    const p = job()
    const replies = run({ operation: 'optimize-axles', project: p, current: { ...planOf(p, [at(p.cargo[0]!, 1, 0, 0, 0, 1)]), fingerprint: 'old' } })
    expect(replies).toHaveLength(1)
    expect(replies[0]).toMatchObject({ axleOptimization: { reason: PLAN_NOT_CURRENT, attempts: 0 } })
  })

  it('refuses a reply of an unknown shape', () => {
    expect(() => parse_packing_reply({ result: { placements: [] } })).toThrow()
    expect(() => parse_packing_reply({ progress: 1, error: 'x' })).toThrow()
  })
})
