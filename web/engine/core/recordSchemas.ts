// Strict schemas of the records inside a project that validation checks as a whole:
// placements, pallet records, fleet comparison settings and catalogue references.

import { MAX_ORIENTATION_CODE_LENGTH, MAX_UNIT_ID_LENGTH, PLANNING_LIMITS } from './limits'
import { PALLET_HEIGHT_ABOVE_DECK } from './messages'
import { is_calendar_date } from './rfc3339'
import { isCanonicalUuid, isPlainObject, isRecordId, isSettingsKey } from './textRules'
import { z } from './zodSetup'

const finite = z.number()
const vec3 = z.strictObject({ x: finite, y: finite, z: finite })

export const PlacementSchema = z.strictObject({
  unitId: z.string().min(1).max(MAX_UNIT_ID_LENGTH),
  cargoId: z.string().refine(isRecordId),
  instance: z.number().int().min(1).max(PLANNING_LIMITS.maxProjectUnits),
  container: z.number().int().min(0),
  x: finite,
  y: finite,
  z: finite,
  length: finite,
  width: finite,
  height: finite,
  step: z.number().int().min(1).max(PLANNING_LIMITS.maxProjectUnits),
  cylinderAxis: z.enum(['x', 'y', 'z']).optional(),
  orientationCode: z.string().max(MAX_ORIENTATION_CODE_LENGTH).optional(),
})

const palletFigure = z.number().gt(0).max(10000)
const palletMass = z.number().min(0).max(1000000)

export const PalletSpecSchema = z
  .strictObject({
    preset: z.enum(['eur12080', 'metric120100', 'us4840', 'custom']),
    length: palletFigure,
    width: palletFigure,
    deckHeight: palletFigure,
    maxHeight: palletFigure,
    tareWeight: palletMass.nullable(),
    maxGrossWeight: z.number().gt(0).max(1000000),
    gap: z.number().min(0).max(50),
  })
  .refine((s) => s.maxHeight > s.deckHeight, { message: PALLET_HEIGHT_ABOVE_DECK })

/** The one-unit box copy of a source row carried by a pallet item. */
export const PalletItemCargoSchema = z.strictObject({
  id: z.string().refine(isRecordId),
  name: z.string().max(20000),
  length: palletFigure,
  width: palletFigure,
  height: palletFigure,
  quantity: z.literal(1),
  weight: palletMass.nullable(),
  shape: z.literal('box'),
  color: z.string().max(20),
  upright: z.boolean(),
  stackable: z.boolean(),
  floorOnly: z.boolean(),
  note: z.string().max(20000),
  maxTopLoad: z.number().min(0).nullable().optional(),
  unloadOrder: z.number().int().min(0).max(99).optional(),
  rotation: z.enum(['horizontal', 'all']).optional(),
  massCenter: vec3.optional(),
  bearingArea: z.number().gt(0).optional(),
})

export const PalletItemSchema = z.strictObject({
  sourceCargoId: z.string().refine(isRecordId),
  sourceInstance: z.number().int().min(1).max(PLANNING_LIMITS.maxProjectUnits),
  cargo: PalletItemCargoSchema,
  placement: PlacementSchema.extend({ container: z.literal(0) }),
})

export const PalletRecordSchema = z.strictObject({
  version: z.literal(1),
  number: z.number().int().min(1).max(PLANNING_LIMITS.maxCargoRows),
  spec: PalletSpecSchema,
  items: z.array(PalletItemSchema).min(1).max(PLANNING_LIMITS.maxGeneralSolverUnits),
  knownWeight: z.number().min(0),
  weight: z.number().min(0).nullable(),
  massCenter: vec3.nullable(),
})

const MAX_RATE_CENTS = 1_000_000_000_000

/** A rate of at most two decimals from 0 to 10,000,000,000. */
export function isFleetRate(value: unknown): value is number {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < 0 || value > 10_000_000_000) return false
  const cents = Math.round(value * 100)
  return Number.isSafeInteger(cents) && cents <= MAX_RATE_CENTS && Math.abs(cents - value * 100) < 0.0000001
}

const settingsKey = z.string().refine(isSettingsKey)

// Checked on the raw map so that a "__proto__" key counts as invalid rather than vanishing in a copy.
function ratesValid(rates: unknown): boolean {
  if (!isPlainObject(rates)) return false
  const entries = Object.entries(rates)
  return entries.length <= 64 && entries.every(([key, rate]) => isSettingsKey(key) && isFleetRate(rate))
}

export const FleetOptionsSchema = z.strictObject({
  presetIds: z
    .array(settingsKey)
    .min(1)
    .max(32)
    .refine((ids) => new Set(ids).size === ids.length),
  maxVehicles: z.number().int().min(1).max(100),
  objective: z.enum(['units', 'cost']),
  rates: z.custom<Record<string, number>>(ratesValid),
  currency: z.string().regex(/^[A-Z]{3}$/),
  rateDate: z.string().refine(is_calendar_date),
})

export function fleet_options_valid(value: unknown): boolean {
  return FleetOptionsSchema.safeParse(value).success
}

export const CatalogueReferenceSchema = z.strictObject({
  organizationId: z.string().refine(isCanonicalUuid),
  entryId: z.string().refine(isCanonicalUuid),
  version: z.number().int().min(1).max(Number.MAX_SAFE_INTEGER),
})

export function catalog_references_valid(value: unknown): boolean {
  if (!isPlainObject(value)) return false
  const entries = Object.entries(value)
  if (entries.length > PLANNING_LIMITS.maxCargoRows) return false
  return entries.every(([key, ref]) => isRecordId(key) && CatalogueReferenceSchema.safeParse(ref).success)
}
