// The strict stored form of a workspace snapshot: every object refuses keys it does not list. The planner's
// own rules (project validation, plan verification) run after this schema, in the snapshot check.
import {
  AxleModelSchema,
  catalog_references_valid,
  ContainerBalanceProfileSchema,
  ExternalIdentifierBindingsSchema,
  FleetOptionsSchema,
  is_rfc3339,
  LANGUAGE_CODES,
  PalletRecordSchema,
  PlacementSchema,
  PLANNING_LIMITS,
  SecuringCasesSchema,
} from '../core'
import { company_profile_valid } from './companyProfile'
import { catalog_identity_valid } from './catalogIdentity'
import { MAX_HISTORY_ENTRIES } from './history'
import { isPlainObject, isRecordId } from '../core/textRules'
import { z } from '../core/zodSetup'

export const SNAPSHOT_FORMAT = 'vessora-workspace'

const Id = z.string().refine(isRecordId)
const Text = z.string().max(20000)
const Time = z.string().max(64).refine(is_rfc3339)
const Num = z.number()
const Int = z.number().int()
const xyz = z.strictObject({ x: Num, y: Num, z: Num })

/** A map keyed by ids. The raw keys are checked first: the record parser would silently drop "__proto__". */
function idMap<T extends z.ZodType>(value: T) {
  return z.custom<unknown>((raw) => isPlainObject(raw) && Object.keys(raw).every(isRecordId)).pipe(z.record(Id, value))
}

export const EquipmentSchema = z.strictObject({
  preset: z.string().max(200),
  name: Text,
  length: Num,
  width: Num,
  height: Num,
  doorWidth: Num,
  doorHeight: Num,
  payload: Num,
  count: Int,
  gap: Num,
  floorPressureLimit: Num.optional(),
  axles: AxleModelSchema.optional(),
  containerBalance: ContainerBalanceProfileSchema.optional(),
})

export const CargoRowSchema = z.strictObject({
  id: Id,
  name: Text,
  length: Num,
  width: Num,
  height: Num,
  quantity: Int,
  weight: Num.nullable(),
  shape: z.enum(['box', 'cylinder']),
  color: z.string().max(20),
  upright: z.boolean(),
  stackable: z.boolean(),
  floorOnly: z.boolean(),
  note: Text,
  maxTopLoad: Num.nullable().optional(),
  unloadOrder: Int.optional(),
  rotation: z.enum(['horizontal', 'all']).optional(),
  cylinderKind: z.enum(['bucket', 'roll']).optional(),
  massCenter: xyz.optional(),
  bearingArea: Num.optional(),
  pallet: PalletRecordSchema.optional(),
})

const language = z.enum(LANGUAGE_CODES)

export const ProjectSchema = z.strictObject({
  unitIdentifiers: ExternalIdentifierBindingsSchema.optional(),
  securing: SecuringCasesSchema.optional(),
  id: Id,
  name: Text,
  reference: Text,
  origin: Text,
  destination: Text,
  updatedAt: Time,
  fleetComparison: FleetOptionsSchema.optional(),
  unitSystem: z.enum(['metric', 'imperial']).optional(),
  documentLanguage: language.optional(),
  documentSecondaryLanguage: language.optional(),
  cargo: z.array(CargoRowSchema).max(PLANNING_LIMITS.maxCargoRows),
  catalogReferences: z.custom<unknown>(catalog_references_valid).optional(),
  equipment: EquipmentSchema,
  strategy: z.enum(['compact', 'balanced']),
  fixedPlacements: z.array(PlacementSchema).max(2500).optional(),
  containers: z.array(EquipmentSchema).max(10).optional(),
  distribution: z.enum(['volume', 'weight', 'combined']).optional(),
  balanceCenter: z.boolean().optional(),
  floorFirst: z.boolean().optional(),
  orderMode: z.enum(['auto', 'list']).optional(),
  planningNotes: z.array(z.string().max(500)).max(20).optional(),
  clearances: z.strictObject({ wall: Num, ceiling: Num, door: Num }).optional(),
  loadingMode: z.enum(['geometry', 'straight']).optional(),
  handlingLift: Num.optional(),
  stabilityAcceleration: Num.optional(),
})

export const PlanSchema = z.strictObject({
  placements: z.array(PlacementSchema).max(2500),
  unplaced: z.array(z.strictObject({ cargoId: Id, instance: Int, reason: Text })).max(2500),
  fingerprint: z.string().max(52_428_800),
  duration: z.number().min(0),
  floorFirst: z.boolean().optional(),
})

export const HistoryEntrySchema = z.strictObject({
  id: Id,
  number: Int.min(1),
  createdAt: Time,
  reason: Text,
  project: ProjectSchema,
  plan: PlanSchema.optional(),
  restoredFrom: Id.optional(),
})

// History entries are never changed once made and the store keeps them as the same objects from commit to
// commit, so an entry object that matched the schema once is not matched again: a workspace with long
// histories would otherwise be re-read in full at every commit. An entry that does not match reports the
// entry schema's own issues at their own paths, so the version-or-damaged decision is unchanged. The value
// passes through as it is: the schemas have no defaults or transforms, so the parsed copy would be equal.
function remembered(schema: z.ZodType, matched: WeakSet<object>) {
  return z.unknown().check((ctx) => {
    const value = ctx.value
    if (value !== null && typeof value === 'object' && matched.has(value)) return
    const parsed = schema.safeParse(value)
    if (!parsed.success) {
      for (const issue of parsed.error.issues) ctx.issues.push({ ...issue, input: undefined } as (typeof ctx.issues)[number])
      return
    }
    matched.add(value as object)
  })
}

const matchedEntries = new WeakSet<object>()
const RememberedHistoryEntry = remembered(HistoryEntrySchema, matchedEntries)

/**
 * Notes that `loaded`, the loaded form of an entry that matched the schema (the same entry with its plan's
 * fingerprint recomputed), matches too: a restored workspace holds the loaded forms, and its first commit
 * need not read them all again.
 */
export function note_loaded_entry(loaded: object, matched: unknown): void {
  if (matched !== null && typeof matched === 'object' && matchedEntries.has(matched)) matchedEntries.add(loaded)
}

// The same for a project's cargo rows in a snapshot: an edit of anything else in the project (its name, say)
// makes a new project record around the same rows, whose notes may run to megabytes. Rows matched once pass
// through as the same array, so the snapshot's text writes them once too (snapshotText.ts). And a stored
// plan, whose fingerprint text holds every cargo row too, is kept as it is until it is replaced.
const RememberedCargoRows = remembered(z.array(CargoRowSchema).max(PLANNING_LIMITS.maxCargoRows), new WeakSet())
const SnapshotProjectSchema = ProjectSchema.extend({ cargo: RememberedCargoRows })
const RememberedPlan = remembered(PlanSchema, new WeakSet())
// A project passes through as it is too: a parsed copy would be a new object at every commit, and the plan
// check, which keeps its answer for the very project object it checked, would check the same plan again
// against each copy.
const RememberedProject = remembered(SnapshotProjectSchema, new WeakSet())

export const LayoutHistorySchema = z.strictObject({
  entries: z.array(RememberedHistoryEntry).min(1).max(MAX_HISTORY_ENTRIES),
  currentId: Id,
  anchorId: Id.optional(),
})

const view = z.enum(['perspective', 'top', 'side', 'door', 'firstPerson'])

export const PreferencesSchema = z.strictObject({
  language,
  view: view.optional(),
  mode: z.enum(['3d', 'plan']).optional(),
  labels: z.boolean().optional(),
  measure: z.boolean().optional(),
  editorOpen: z.boolean().optional(),
  editorBuild: z.boolean().optional(),
  page: z.enum(['planner', 'projects', 'catalog', 'help']).optional(),
  tab: z.enum(['cargo', 'equipment', 'checks']).optional(),
  bin: Int.min(0).max(9).optional(),
  editor: z
    .strictObject({
      view: view.optional(),
      step: z.union([z.literal(1), z.literal(5), z.literal(10), z.literal(25), z.literal(50)]).optional(),
      tool: z.enum(['move', 'surface']).optional(),
      mode: z.enum(['add', 'move']).optional(),
    })
    .optional(),
  plannerExperience: z.enum(['simple', 'full']).optional(),
})

export const WorkspaceSchema = z.strictObject({
  version: z.literal(1),
  projects: z.array(RememberedProject).min(1).max(1000),
  activeId: Id,
  catalog: z.array(CargoRowSchema).max(20000),
  plans: idMap(RememberedPlan),
  histories: idMap(LayoutHistorySchema).optional(),
  branding: z.custom<unknown>(company_profile_valid).optional(),
  catalogIdentity: z.custom<unknown>(catalog_identity_valid).optional(),
})

const present = z.custom<unknown>((value) => value !== undefined)

export const WorkspaceSnapshotSchema = z.strictObject({
  format: z.literal(SNAPSHOT_FORMAT),
  schemaVersion: z.literal(1),
  workspaceId: Id,
  createdAt: Time,
  updatedAt: Time,
  workspace: WorkspaceSchema,
  preferences: PreferencesSchema,
  personalAI: z.strictObject({ settings: present, conversations: present }),
})
