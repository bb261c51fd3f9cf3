// The axle model record of a body and the messages validation reports for it.

import { INVALID_AXLE_MODEL, REAR_SUPPORT_BEHIND_FRONT, TRACTOR_ONLY_SEMITRAILER } from './messages'
import { TOLERANCE } from './limits'
import { z } from './zodSetup'

export type AxleKind = 'semitrailer' | 'rigid' | 'trailer'

const position = z.number().min(-100000).max(100000).nullable()
const mass = z.number().min(0).max(1000000).nullable()
const limit = z.number().gt(0).max(1000000).nullable()

export const TractorModelSchema = z.strictObject({
  wheelbase: z.number().gt(0).max(100000).nullable(),
  kingpinFromFrontAxle: position,
  frontUnladen: mass,
  rearUnladen: mass,
  frontLimit: limit,
  rearLimit: limit,
  grossLimit: limit,
  combinationLimit: limit,
})

// The member rules alone; the rules between members are reported with their own messages.
const AxleMembersSchema = z.strictObject({
  kind: z.enum(['semitrailer', 'rigid', 'trailer']),
  frontSupportX: position,
  rearSupportX: position,
  tareWeight: mass,
  tareCenterX: position,
  frontLimit: limit,
  rearLimit: limit,
  grossLimit: limit,
  tractor: TractorModelSchema.optional(),
})

function rearBehindFront(m: { frontSupportX: number | null; rearSupportX: number | null }): boolean {
  return m.frontSupportX === null || m.rearSupportX === null || m.rearSupportX > m.frontSupportX + TOLERANCE
}

export const AxleModelSchema = AxleMembersSchema.refine(rearBehindFront, { message: REAR_SUPPORT_BEHIND_FRONT }).refine(
  (m) => m.tractor === undefined || m.kind === 'semitrailer',
  { message: TRACTOR_ONLY_SEMITRAILER },
)

export type TractorModel = z.infer<typeof TractorModelSchema>
export type AxleModel = z.infer<typeof AxleMembersSchema>

/** At most one message: none for a valid model. */
export function axle_model_messages(model: unknown): string[] {
  const parsed = AxleMembersSchema.safeParse(model)
  if (!parsed.success) return [INVALID_AXLE_MODEL]
  if (!rearBehindFront(parsed.data)) return [REAR_SUPPORT_BEHIND_FRONT]
  if (parsed.data.tractor !== undefined && parsed.data.kind !== 'semitrailer') return [TRACTOR_ONLY_SEMITRAILER]
  return []
}

/** A model of the kind with supports at 10 % (kingpin of a semitrailer, else 0) and 80 % of the body length. */
export function default_axle_model(kind: AxleKind = 'semitrailer', bodyLength: number = 1360): AxleModel {
  const length = Number.isFinite(bodyLength) && bodyLength > 0 ? bodyLength : 1360
  return {
    kind,
    frontSupportX: kind === 'semitrailer' ? Math.round(length * 0.1) : 0,
    rearSupportX: Math.round(length * 0.8),
    tareWeight: null,
    tareCenterX: null,
    frontLimit: null,
    rearLimit: null,
    grossLimit: null,
  }
}

export function default_tractor_model(): TractorModel {
  return {
    wheelbase: null,
    kingpinFromFrontAxle: null,
    frontUnladen: null,
    rearUnladen: null,
    frontLimit: null,
    rearLimit: null,
    grossLimit: null,
    combinationLimit: null,
  }
}
