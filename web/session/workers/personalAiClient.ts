// The page's side of the proposal worker: one fresh module worker per proposal, terminated after its answer,
// its failure, an abort or 45 s without a reply; each of those ends the run with its message.

import { PROPOSAL_CANCELLED, PROPOSAL_TOO_LONG, PROPOSAL_WORKER_FAILED } from '../../engine/solvers/proposalTexts'
import type { ProposalInput } from '../../engine/solvers/applyProposal'
import type { RunWorker } from './runWorker'
import { parse_proposal_reply, type ProposalReply } from './personalAiProtocol'

export const PROPOSAL_TIMEOUT_MS = 45_000

export function create_proposal_worker(): RunWorker {
  return new Worker(new URL('./personalAi.worker.ts', import.meta.url), { type: 'module', name: 'personal-ai.worker' })
}

/** Runs one proposal; never rejects: every ending is a reply. */
export function run_proposal_worker(input: ProposalInput, signal: AbortSignal, createWorker: () => RunWorker = create_proposal_worker): Promise<ProposalReply> {
  return new Promise((resolve) => {
    if (signal.aborted) {
      resolve({ error: PROPOSAL_CANCELLED })
      return
    }
    let worker: RunWorker | null = null
    let timer: number | undefined
    const finish = (reply: ProposalReply) => {
      if (timer !== undefined) globalThis.clearTimeout(timer)
      signal.removeEventListener('abort', onAbort)
      worker?.terminate()
      worker = null
      resolve(reply)
    }
    const onAbort = () => finish({ error: PROPOSAL_CANCELLED })
    signal.addEventListener('abort', onAbort)
    timer = globalThis.setTimeout(() => finish({ error: PROPOSAL_TOO_LONG }), PROPOSAL_TIMEOUT_MS) as unknown as number
    try {
      worker = createWorker()
      worker.onmessage = (event) => {
        let reply: ProposalReply
        try {
          reply = parse_proposal_reply(event.data)
        } catch {
          reply = { error: PROPOSAL_WORKER_FAILED }
        }
        finish(reply)
      }
      worker.onerror = () => finish({ error: PROPOSAL_WORKER_FAILED })
      worker.postMessage(input)
    } catch {
      finish({ error: PROPOSAL_WORKER_FAILED })
    }
  })
}
