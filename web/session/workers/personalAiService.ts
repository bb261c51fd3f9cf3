// The proposal worker's one message handler, apart from the worker global so that tests can drive it: every
// request ends with exactly one reply, the proposal's result or the message that refused it.

import { apply_proposal } from '../../engine/solvers/applyProposal'
import { PROPOSAL_WORKER_FAILED } from '../../engine/solvers/proposalTexts'
import { parse_proposal_request, type ProposalReply } from './personalAiProtocol'

export function answer_proposal(data: unknown): ProposalReply {
  let input
  try {
    input = parse_proposal_request(data)
  } catch {
    // A malformed message is the page's fault; its schema text means nothing to the user.
    return { error: PROPOSAL_WORKER_FAILED }
  }
  try {
    return { result: apply_proposal(input) }
  } catch (error) {
    return { error: error instanceof Error && error.message !== '' ? error.message : PROPOSAL_WORKER_FAILED }
  }
}
