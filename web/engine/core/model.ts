// The planner's records: plain JSON-compatible data shared by the page and every worker.
// An optional member is either present with a valid value or left out; it is never written as null.

import type { AxleModel } from './axleModel'
import type { ContainerBalanceProfile } from './balanceProfile'
import type { ExternalIdentifierBindings } from './identifiers'
import type { SecuringCases } from './securingRecord'
import type { LanguageCode } from '../i18n/languages'

// The planner's languages are the interface languages; records name them with the same codes.
export { LANGUAGE_CODES, isLanguageCode, type LanguageCode } from '../i18n/languages'

export type Vec3 = { x: number; y: number; z: number }

export type Shape = 'box' | 'cylinder'
export type Rotation = 'horizontal' | 'all'
export type CylinderKind = 'bucket' | 'roll'
export type Axis = 'x' | 'y' | 'z'
export type Strategy = 'compact' | 'balanced'
export type Distribution = 'volume' | 'weight' | 'combined'
export type OrderMode = 'auto' | 'list'
export type LoadingMode = 'geometry' | 'straight'
export type UnitSystem = 'metric' | 'imperial'

/** One line of identical units. For a cylinder `length` is the diameter, `width` equals it, `height` runs along its axis. */
export interface CargoRow {
  id: string
  name: string
  length: number
  width: number
  height: number
  quantity: number
  /** Mass of one unit in kg; null means unknown. */
  weight: number | null
  shape: Shape
  color: string
  upright: boolean
  stackable: boolean
  floorOnly: boolean
  note: string
  /** Most mass (kg) that may rest on one unit, directly or through others; null or absent means unlimited. */
  maxTopLoad?: number | null
  /** 1 is unloaded first; 0 or absent means not set. */
  unloadOrder?: number
  rotation?: Rotation
  cylinderKind?: CylinderKind
  /** Centre of gravity in the unit's own length, width, height frame. */
  massCenter?: Vec3
  /** Real standing area (cm²) of an upright box. */
  bearingArea?: number
  pallet?: PalletRecord
}

export type PalletPreset = 'eur12080' | 'metric120100' | 'us4840' | 'custom'

export interface PalletSpec {
  preset: PalletPreset
  length: number
  width: number
  deckHeight: number
  maxHeight: number
  tareWeight: number | null
  maxGrossWeight: number
  gap: number
}

export interface PalletItem {
  sourceCargoId: string
  sourceInstance: number
  /** A one-unit box copy of the source row. */
  cargo: CargoRow
  /** On the deck: container 0, measured from the deck corner with z = 0 on the deck. */
  placement: Placement
}

/** A row that is one built pallet. */
export interface PalletRecord {
  version: 1
  number: number
  spec: PalletSpec
  items: PalletItem[]
  /** Tare plus the known item masses. */
  knownWeight: number
  /** Null unless the tare and every item mass are known. */
  weight: number | null
  massCenter: Vec3 | null
}

/** One transport body. */
export interface Equipment {
  preset: string
  name: string
  length: number
  width: number
  height: number
  doorWidth: number
  doorHeight: number
  payload: number
  count: number
  gap: number
  floorPressureLimit?: number
  axles?: AxleModel
  containerBalance?: ContainerBalanceProfile
}

/** One placed unit: an axis-aligned box given by its minimum corner and oriented extents. */
export interface Placement {
  unitId: string
  cargoId: string
  instance: number
  container: number
  x: number
  y: number
  z: number
  length: number
  width: number
  height: number
  step: number
  /** Absent means z. */
  cylinderAxis?: Axis
  /** Such as "xyz:+++"; absent means "xyz:+++". */
  orientationCode?: string
}

export interface UnplacedUnit {
  cargoId: string
  instance: number
  /** Source-language text, translated at display. */
  reason: string
}

export interface Plan {
  placements: Placement[]
  unplaced: UnplacedUnit[]
  fingerprint: string
  duration: number
  floorFirst?: boolean
}

export interface Clearances {
  wall: number
  ceiling: number
  door: number
}

export interface FleetOptions {
  presetIds: string[]
  maxVehicles: number
  objective: 'units' | 'cost'
  rates: Record<string, number>
  currency: string
  rateDate: string
}

export interface CatalogueReference {
  organizationId: string
  entryId: string
  version: number
}

/** One loading job. */
export interface Project {
  id: string
  name: string
  reference: string
  origin: string
  destination: string
  updatedAt: string
  cargo: CargoRow[]
  equipment: Equipment
  containers?: Equipment[]
  strategy: Strategy
  distribution?: Distribution
  orderMode?: OrderMode
  balanceCenter?: boolean
  floorFirst?: boolean
  fixedPlacements?: Placement[]
  clearances?: Clearances
  loadingMode?: LoadingMode
  handlingLift?: number
  stabilityAcceleration?: number
  planningNotes?: string[]
  unitSystem?: UnitSystem
  documentLanguage?: LanguageCode
  documentSecondaryLanguage?: LanguageCode
  fleetComparison?: FleetOptions
  securing?: SecuringCases
  unitIdentifiers?: ExternalIdentifierBindings
  catalogReferences?: Record<string, CatalogueReference>
}

export type ViewKind = 'perspective' | 'top' | 'side' | 'door' | 'firstPerson'

export interface EditorPreferences {
  view: ViewKind
  step: 1 | 5 | 10 | 25 | 50
  tool: 'move' | 'surface'
  mode: 'add' | 'move'
}

/** UI preferences stored beside the workspace. */
export interface Preferences {
  language: LanguageCode
  view?: ViewKind
  mode?: '3d' | 'plan'
  labels?: boolean
  measure?: boolean
  editorOpen?: boolean
  editorBuild?: boolean
  page?: 'planner' | 'projects' | 'catalog' | 'help'
  tab?: 'cargo' | 'equipment' | 'checks'
  bin?: number
  editor?: EditorPreferences
  plannerExperience?: 'simple' | 'full'
}

/** The values a reader uses for preferences that are absent. */
export const DEFAULT_PREFERENCES: Readonly<Required<Omit<Preferences, 'language' | 'plannerExperience'>>> = Object.freeze({
  view: 'perspective',
  mode: '3d',
  labels: false,
  measure: false,
  editorOpen: false,
  editorBuild: false,
  page: 'planner',
  tab: 'cargo',
  bin: 0,
  editor: Object.freeze({ view: 'perspective', step: 10, tool: 'move', mode: 'move' }) as EditorPreferences,
})

/** The container shown: the preferred one clamped to the project's containers. */
export function shownContainer(preferences: Pick<Preferences, 'bin'>, count: number): number {
  const bin = Number.isInteger(preferences.bin) ? (preferences.bin as number) : 0
  return Math.max(0, Math.min(bin, Math.max(1, count) - 1))
}
