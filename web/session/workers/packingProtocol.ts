// The messages of the packing worker. The page posts one request: a calculation is the project record
// itself; a search carries an `operation` member (any value but "optimize-axles" selects the optimisation).
// The worker answers with `progress` messages, only during a search, and then exactly one final reply.

import { MAX_TEXT_LENGTH, PLANNING_LIMITS } from '../../engine/core/limits'
import type { Plan } from '../../engine/core/model'
import { PlacementSchema } from '../../engine/core/recordSchemas'
import { isPlainObject } from '../../engine/core/textRules'
import { z } from '../../engine/core/zodSetup'

export type PackingRequest =
  | { kind: 'calculation'; project: unknown }
  | { kind: 'optimize' | 'optimize-axles'; project: unknown; current: unknown }

const SearchRequestSchema = z.looseObject({ operation: z.unknown(), project: z.unknown().optional(), current: z.unknown().optional() })

/** Sorts one posted message into its request; the records inside are checked by the operation itself. */
export function parse_packing_request(data: unknown): PackingRequest {
  if (!isPlainObject(data) || !Object.hasOwn(data, 'operation')) return { kind: 'calculation', project: data }
  const search = SearchRequestSchema.parse(data)
  return { kind: search.operation === 'optimize-axles' ? 'optimize-axles' : 'optimize', project: search.project, current: search.current }
}

const { maxProjectUnits } = PLANNING_LIMITS

export const UnplacedUnitSchema = z.strictObject({
  cargoId: z.string(),
  instance: z.number().int().min(1).max(maxProjectUnits),
  reason: z.string().max(MAX_TEXT_LENGTH),
})

export const PlanSchema = z.strictObject({
  placements: z.array(PlacementSchema).max(maxProjectUnits),
  unplaced: z.array(UnplacedUnitSchema).max(maxProjectUnits),
  fingerprint: z.string(),
  duration: z.number().min(0),
  floorFirst: z.boolean().optional(),
})

/** The replies, one member each. Search results are checked by their own features. */
export const PackingReplySchema = z.union([
  z.strictObject({ progress: z.number().int().min(0) }),
  z.strictObject({ result: PlanSchema }),
  z.strictObject({ optimization: z.unknown() }),
  z.strictObject({ axleOptimization: z.unknown() }),
  z.strictObject({ error: z.string() }),
])

export type PackingReply =
  | { progress: number }
  | { result: Plan }
  | { optimization: unknown }
  | { axleOptimization: unknown }
  | { error: string }

/** The replies that end a request. */
export function is_final_reply(reply: PackingReply): boolean {
  return !('progress' in reply)
}

/** Reads a message from the worker; a message of any other shape is refused with zod's error. */
export function parse_packing_reply(data: unknown): PackingReply {
  return PackingReplySchema.parse(data) as PackingReply
}
