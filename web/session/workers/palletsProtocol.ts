// The messages of the pallet worker. The page posts one request {project, options, language}; the worker
// answers with exactly one reply, {result} or {error}. The project, the pallet spec and the selected ids
// are checked by the builder itself, so that a wrong value gets the user's message rather than a schema's.

import { MAX_TEXT_LENGTH, PLANNING_LIMITS } from '../../engine/core/limits'
import { isLanguageCode, type LanguageCode } from '../../engine/core/model'
import { z } from '../../engine/core/zodSetup'
import { msg } from '../../engine/i18n/messages'
import type { PalletBuildOptions, PalletBuildResult } from '../../engine/solvers/palletBuild'
import { UnplacedUnitSchema } from './packingProtocol'

/** The answer to a failure without a message of its own, and to a worker that could not run. */
export const PALLETS_FAILED = msg('Не удалось рассчитать паллетный план.')

export interface PalletsRequest {
  project: unknown
  options: PalletBuildOptions
  /** The interface language the pallet rows are named in; absent keeps the worker's. */
  language?: LanguageCode
}

const PalletsRequestSchema = z.strictObject({
  project: z.unknown(),
  options: z.strictObject({ spec: z.unknown(), selectedCargoIds: z.unknown(), mixed: z.boolean() }),
  language: z.unknown().refine(isLanguageCode).optional(),
})

/** Reads the one posted message; throws zod's error for a message of any other shape. */
export function parse_pallets_request(data: unknown): PalletsRequest {
  return PalletsRequestSchema.parse(data) as PalletsRequest
}

const { maxProjectUnits, maxCargoRows } = PLANNING_LIMITS

// Rows are checked where they are used: the dialog checks every pallet row and applying checks the
// whole cargo list again.
const PalletBuildResultSchema = z.strictObject({
  cargo: z.array(z.unknown()).max(maxCargoRows),
  pallets: z.array(z.unknown()).max(maxCargoRows),
  unplaced: z.array(UnplacedUnitSchema).max(maxProjectUnits),
  warnings: z.array(z.string().max(MAX_TEXT_LENGTH)),
  sourceProject: z.string(),
  sourceUnits: z.number().int().min(0).max(maxProjectUnits),
  duration: z.number().min(0),
})

export type PalletsReply = { result: PalletBuildResult } | { error: string }

const PalletsReplySchema = z.union([z.strictObject({ result: PalletBuildResultSchema }), z.strictObject({ error: z.string() })])

/** Reads the worker's reply; a message of any other shape is refused with zod's error. */
export function parse_pallets_reply(data: unknown): PalletsReply {
  return PalletsReplySchema.parse(data) as PalletsReply
}
