import { describe, expect, it } from 'vitest'
import { at, planOf, project, row } from '../core/fixtures'
import { PLAN_NOT_CURRENT } from '../core/analysisTexts'
import { solve_plan } from '../solvers/solvePlan'
import { handle_packing_request, type PackingReply, type PackingRequest } from './packingRequests'

function run(message: PackingRequest): PackingReply[] {
  const replies: PackingReply[] = []
  handle_packing_request(message, (r) => replies.push(r))
  return replies
}

const job = () => project([row('a', { quantity: 3 }), row('b', { length: 60, width: 40, height: 30, quantity: 4 })])

describe('packing worker requests', () => {
  it('any operation but the axle search runs the optimiser, with progress numbered from 1 before one final reply', () => {
    const p = job()
    const replies = run({ operation: 'something-else', project: p, current: solve_plan(p) })
    const last = replies.at(-1)!
    expect(last.type).toBe('optimization')
    const progress = replies.slice(0, -1).map((r) => (r.type === 'progress' ? r.attempts : -1))
    expect(progress.length).toBeGreaterThanOrEqual(1)
    expect(progress.length).toBeLessThanOrEqual(18)
    expect(progress).toEqual(progress.map((_, i) => i + 1))
  })

  it('an optimisation without a current plan reports the fresh plan as its baseline', () => {
    const replies = run({ operation: 'optimize', project: job() })
    const last = replies.at(-1)!
    expect(last.type === 'optimization' && last.baseline.placed).toBe(7)
  })

  it('an axle search on a plan that no longer verifies refuses without progress', () => {
    const p = job()
    const replies = run({ operation: 'optimize-axles', project: p, current: { ...planOf(p, [at(p.cargo[0]!, 1, 0, 0, 0, 1)]), fingerprint: 'old' } })
    expect(replies).toHaveLength(1)
    expect(replies[0]).toMatchObject({ type: 'axleOptimization', reason: PLAN_NOT_CURRENT, attempts: 0 })
  })

  it('a calculation of an invalid project replies with one error holding every message', () => {
    const p = project([row('a', { name: '', length: 0 })])
    const replies = run(p)
    expect(replies).toHaveLength(1)
    expect(replies[0]!.type).toBe('error')
    expect(replies[0]!.type === 'error' && replies[0]!.message.split('\n').length).toBeGreaterThan(1)
  })

  it('a calculation replies with the plan', () => {
    const replies = run(job())
    expect(replies.map((r) => r.type)).toEqual(['result'])
  })
})
