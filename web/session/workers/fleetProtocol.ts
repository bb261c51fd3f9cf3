// The messages of the fleet selection worker. The page posts one request {project, options}; the worker
// answers with zero or more {progress}, one before each solver run, then exactly one {result} or {error}.
// The project and the options are checked by the search itself, so that a wrong value gets the user's
// message; candidates are checked again, record by record, when one is applied.

import { MAX_TEXT_LENGTH, PLANNING_LIMITS } from '../../engine/core/limits'
import type { FleetOptions } from '../../engine/core/model'
import { FleetOptionsSchema } from '../../engine/core/recordSchemas'
import { z } from '../../engine/core/zodSetup'
import { FleetSearchLimits, type FleetSearchResult } from '../../engine/solvers/fleetOptions'
import type { FleetSearchProgress } from '../../engine/solvers/fleetSearch'
import { PlanSchema } from './packingProtocol'

export interface FleetRequest {
  project: unknown
  options: FleetOptions
}

const FleetRequestSchema = z.strictObject({ project: z.unknown(), options: z.unknown() })

/** Reads the one posted message; throws zod's error for a message of any other shape. */
export function parse_fleet_request(data: unknown): FleetRequest {
  return FleetRequestSchema.parse(data) as FleetRequest
}

// Attempts, progress and vehicle counts stay small; a plan's units go up to the project's limit, and a
// further max() on a zod number adds a bound instead of lifting the first, so the two are kept apart.
const count = z.number().int().min(0).max(1000)
const units = z.number().int().min(0).max(PLANNING_LIMITS.maxProjectUnits)

const CandidateSchema = z.strictObject({
  id: z.string().max(MAX_TEXT_LENGTH),
  project: z.looseObject({ id: z.string() }),
  plan: PlanSchema,
  vehicleCount: z.number().int().min(1).max(100),
  placed: units,
  unplaced: units,
  fill: z.number().min(0),
  transportCost: z.number().min(0).nullable(),
  current: z.boolean(),
  pareto: z.boolean(),
})

const ResultSchema = z.strictObject({
  fingerprint: z.string(),
  candidates: z.array(CandidateSchema).max(FleetSearchLimits.maxCandidates),
  attempts: count,
  duration: z.number().min(0),
  limited: z.boolean(),
  untried: z.array(z.strictObject({ presetId: z.string().max(MAX_TEXT_LENGTH), count: count })).max(FleetSearchLimits.maxSelectedPresets).optional(),
  errors: z.array(z.strictObject({ presetId: z.string(), count: count, reason: z.string().max(MAX_TEXT_LENGTH) })),
  options: FleetOptionsSchema,
})

export type FleetReply = { progress: FleetSearchProgress } | { result: FleetSearchResult } | { error: string }

const FleetReplySchema = z.union([
  z.strictObject({ progress: z.strictObject({ attempts: count, total: count }) }),
  z.strictObject({ result: ResultSchema }),
  z.strictObject({ error: z.string().max(MAX_TEXT_LENGTH) }),
])

/** Reads one message of the worker; a message of any other shape is refused with zod's error. */
export function parse_fleet_reply(data: unknown): FleetReply {
  return FleetReplySchema.parse(data) as FleetReply
}
