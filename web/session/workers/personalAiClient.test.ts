import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import type { ProposalInput } from '../../engine/solvers/applyProposal'
import { PROPOSAL_CANCELLED, PROPOSAL_TOO_LONG, PROPOSAL_WORKER_FAILED } from '../../engine/solvers/proposalTexts'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { PROPOSAL_TIMEOUT_MS, run_proposal_worker } from './personalAiClient'
import { answer_proposal } from './personalAiService'
import { FakeWorker, inlineWorker } from '../../tests/support/workers'

const job = project([row('a', { quantity: 2 })])
const plan = solve_plan(job)
const input: ProposalInput = {
  project: job,
  plan,
  accepted: { project: job, plan },
  output: { kind: 'proposal', reply: 'More boxes.', questions: [], actions: [{ type: 'cargo', cargoId: 'a', field: 'quantity', value: 3 }], goal: 'none' },
}

describe('run_proposal_worker', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('answers with the proposal result and terminates the worker', async () => {
    const worker = inlineWorker(answer_proposal)
    const reply = await run_proposal_worker(input, new AbortController().signal, () => worker)
    expect('result' in reply && reply.result.project.cargo[0]!.quantity).toBe(3)
    expect(worker.terminated).toBe(1)
  })

  it('passes on the message that refused the proposal', async () => {
    const refused = { ...input, output: { ...input.output, actions: [{ type: 'fleet' as const, count: 1 }, { type: 'restore' as const, number: 2 }] } }
    expect(await run_proposal_worker(refused, new AbortController().signal, () => inlineWorker(answer_proposal))).toEqual({ error: expect.any(String) })
  })

  it.each([
    ['45 s of silence', (_c: AbortController) => vi.advanceTimersByTime(PROPOSAL_TIMEOUT_MS), PROPOSAL_TOO_LONG],
    ['an abort', (c: AbortController) => c.abort(), PROPOSAL_CANCELLED],
  ])('%s ends the run with its message and terminates the worker', async (_name, end, message) => {
    const worker = new FakeWorker()
    const control = new AbortController()
    const pending = run_proposal_worker(input, control.signal, () => worker)
    vi.advanceTimersByTime(PROPOSAL_TIMEOUT_MS - 1)
    end(control)
    expect(await pending).toEqual({ error: message })
    expect(worker.terminated).toBe(1)
  })

  it('a worker that cannot start, or a malformed request, is the general failure', async () => {
    const broken = () => {
      throw new Error('no workers')
    }
    expect(await run_proposal_worker(input, new AbortController().signal, broken)).toEqual({ error: PROPOSAL_WORKER_FAILED })
    expect(answer_proposal({ project: job })).toEqual({ error: PROPOSAL_WORKER_FAILED })
  })
})
