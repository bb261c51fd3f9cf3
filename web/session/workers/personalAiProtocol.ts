// The messages of the personal AI proposal worker. The page posts {project, plan, output, accepted, restore?};
// the worker answers exactly once, {result} or {error}. Projects and plans are checked where they are used:
// the proposal validates and verifies what it builds, and the page checks the result before applying it.

import { MAX_TEXT_LENGTH, PLANNING_LIMITS } from '../../engine/core/limits'
import { z } from '../../engine/core/zodSetup'
import type { ProposalInput, ProposalResult } from '../../engine/solvers/applyProposal'
import { PersonalAIReplySchema } from '../../engine/solvers/personalAiReply'

const Pair = z.strictObject({ project: z.unknown(), plan: z.unknown() })

const ProposalRequestSchema = z.strictObject({
  project: z.unknown(),
  plan: z.unknown(),
  output: PersonalAIReplySchema,
  accepted: Pair,
  restore: Pair.optional(),
})

/** Reads the one posted message; throws zod's error for a message of any other shape. */
export function parse_proposal_request(data: unknown): ProposalInput {
  return ProposalRequestSchema.parse(data) as ProposalInput
}

const ChangeLineSchema = z.strictObject({
  text: z.string().max(MAX_TEXT_LENGTH),
  params: z.record(z.string(), z.union([z.string(), z.number()])),
  translated: z.array(z.string()).optional(),
})

const ProposalResultSchema = z.strictObject({
  project: z.unknown(),
  plan: z.unknown(),
  changes: z.array(ChangeLineSchema),
  changedUnits: z.number().int().min(0).max(PLANNING_LIMITS.maxProjectUnits),
  before: z.unknown(),
  after: z.unknown(),
})

export type ProposalReply = { result: ProposalResult } | { error: string }

const ProposalReplySchema = z.union([z.strictObject({ result: ProposalResultSchema }), z.strictObject({ error: z.string() })])

/** Reads the worker's reply; a message of any other shape is refused with zod's error. */
export function parse_proposal_reply(data: unknown): ProposalReply {
  return ProposalReplySchema.parse(data) as ProposalReply
}
