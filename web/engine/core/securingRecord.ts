// The securing cases record of a project, its reference profile and the message validation reports for it.
// The calculation over these records lives with the load analyses.

import { DUPLICATE_SECURING_CASE, INVALID_SECURING_DATA } from './messages'
import { new_id } from './records'
import { isCanonicalUuid, isStorableText } from './textRules'
import { z } from './zodSetup'

const uuid = z.string().refine(isCanonicalUuid)
const text = (max: number) => z.string().max(max).refine(isStorableText)
const force = z.number().min(0).max(1000000).nullable()

export const SECURING_LIMITS = Object.freeze({ maxCases: 500, maxStraps: 1000, maxAnchors: 2000, maxForceDaN: 1000000 })

export const SecuringCaseSchema = z.strictObject({
  id: uuid,
  name: text(120),
  unitId: z.string().min(1).max(420).refine(isStorableText),
  binding: z.strictObject({ epoch: uuid, physicalDigest: z.string().regex(/^[0-9a-f]{64}$/) }).nullable(),
  profile: z.literal('iru-2014-road-top-over').nullable(),
  vehicleReference: text(500),
  friction: z.strictObject({ value: z.number().min(0).max(1).nullable(), source: text(500) }),
  restraint: z.strictObject({
    lcDaN: force,
    stfDaN: force,
    measuredLeftDaN: force,
    measuredRightDaN: force,
    angleDegrees: z.number().min(0).max(90).nullable(),
    labelReference: text(500),
    measurementReference: text(500),
  }),
  anchors: z.strictObject({
    capacityDaN: force,
    count: z.number().int().min(0).max(SECURING_LIMITS.maxAnchors).nullable(),
    reference: text(500),
  }),
  minimum: z.strictObject({ straps: z.number().int().min(1).max(SECURING_LIMITS.maxStraps).nullable(), reference: text(500) }),
  confirmations: z.strictObject({
    roadMode: z.boolean(),
    rigidBody: z.boolean(),
    fullBaseContact: z.boolean(),
    packagingAndEdges: z.boolean(),
    independentAnchors: z.boolean(),
    symmetricPaths: z.boolean(),
    forwardToClosedEnd: z.boolean(),
  }),
})

export const SecuringCasesSchema = z
  .strictObject({
    version: z.literal(1),
    epoch: uuid,
    cases: z.array(SecuringCaseSchema).max(SECURING_LIMITS.maxCases),
  })
  .refine((r) => new Set(r.cases.map((c) => c.id)).size === r.cases.length, { message: DUPLICATE_SECURING_CASE })

export type SecuringCase = z.infer<typeof SecuringCaseSchema>
export type SecuringCases = z.infer<typeof SecuringCasesSchema>

/** The top-over lashing reference: IRU road-transport guidelines of 2014. */
export const IRU_2014_PROFILE = Object.freeze({
  id: 'iru-2014-road-top-over' as const,
  reference: 'IRU CIT-2014 version 01 · EQ10 · p.39',
  sourceUrl: 'https://www.iru.org/resources/iru-library/international-guidelines-safe-load-securing-road-transport',
  gravity: 9.81,
  verticalCoefficient: 1,
  minAngleDegrees: 30,
  maxAngleDegrees: 90,
  directions: Object.freeze([
    Object.freeze({ key: 'forward' as const, coefficient: 0.8, safetyFactor: 1.25 }),
    Object.freeze({ key: 'rearward' as const, coefficient: 0.5, safetyFactor: 1.1 }),
    Object.freeze({ key: 'left' as const, coefficient: 0.5, safetyFactor: 1.1 }),
    Object.freeze({ key: 'right' as const, coefficient: 0.5, safetyFactor: 1.1 }),
  ]),
})

/** None for a record that passes its schema. */
export function securing_messages(record: unknown): string[] {
  return SecuringCasesSchema.safeParse(record).success ? [] : [INVALID_SECURING_DATA]
}

export function new_securing_cases(): SecuringCases {
  return { version: 1, epoch: new_id(), cases: [] }
}

export function new_securing_case(unitId: string): SecuringCase {
  return {
    id: new_id(),
    name: '',
    unitId,
    binding: null,
    profile: null,
    vehicleReference: '',
    friction: { value: null, source: '' },
    restraint: {
      lcDaN: null,
      stfDaN: null,
      measuredLeftDaN: null,
      measuredRightDaN: null,
      angleDegrees: null,
      labelReference: '',
      measurementReference: '',
    },
    anchors: { capacityDaN: null, count: null, reference: '' },
    minimum: { straps: null, reference: '' },
    confirmations: {
      roadMode: false,
      rigidBody: false,
      fullBaseContact: false,
      packagingAndEdges: false,
      independentAnchors: false,
      symmetricPaths: false,
      forwardToClosedEnd: false,
    },
  }
}
