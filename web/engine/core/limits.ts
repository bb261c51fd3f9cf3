// The fixed limits and tolerances that every solver, check and screen of the planner shares.

export interface PlanningLimits {
  /** Units per project (pallet contents counted as their source units); also the highest instance, step, pin count and plan length. */
  readonly maxProjectUnits: number
  /** Cargo rows per project; also the highest pallet number and the size of a catalogue-reference map. */
  readonly maxCargoRows: number
  /** Above this many units the general solver and the full checks give way to the large-layout rules. */
  readonly maxGeneralSolverUnits: number
  /** A single row with at least this quantity takes the solver's grid path. */
  readonly homogeneousMinQuantity: number
}

export const INVALID_LIMITS_MESSAGE = 'Неверная конфигурация ограничений планирования'

/** Throws when the limits contradict each other; run once when the core is loaded. */
export function checkPlanningLimits(limits: PlanningLimits): PlanningLimits {
  const values = [limits.maxProjectUnits, limits.maxCargoRows, limits.maxGeneralSolverUnits, limits.homogeneousMinQuantity]
  const sound =
    values.every((v) => Number.isSafeInteger(v) && v > 0) &&
    limits.maxGeneralSolverUnits <= limits.maxProjectUnits &&
    limits.maxCargoRows <= limits.maxProjectUnits &&
    limits.homogeneousMinQuantity <= limits.maxGeneralSolverUnits
  if (!sound) throw new Error(INVALID_LIMITS_MESSAGE)
  return limits
}

export const PLANNING_LIMITS: PlanningLimits = checkPlanningLimits(
  Object.freeze({
    maxProjectUnits: 2500,
    maxCargoRows: 500,
    maxGeneralSolverUnits: 500,
    homogeneousMinQuantity: 128,
  }),
)

/** The one geometric tolerance (cm) of every bound, overlap and support test. */
export const TOLERANCE = 0.001
/** Tolerance of stored pallet figures. */
export const PALLET_TOLERANCE = 0.000001
/** How close two roll circles must come (cm) to count as touching. */
export const ROLL_TOUCH_TOLERANCE = 0.005

/** Effective unload order of a row without one: unloaded after every ordered row. */
export const UNORDERED = 100

export const MAX_PROJECTS = 1000
export const MAX_CATALOG_ROWS = 20000
export const MAX_TEXT_LENGTH = 20000
export const MAX_ID_LENGTH = 200
export const MAX_UNIT_ID_LENGTH = 420
export const MAX_CONTAINERS = 10
export const MAX_ROW_EDGE = 100000
export const MAX_BODY_FIGURE = 1000000
export const MAX_GAP = 50
export const MAX_CLEARANCE = 50
export const MAX_HANDLING_LIFT = 100
export const MAX_STABILITY_ACCELERATION = 5
export const MAX_PLANNING_NOTES = 20
export const MAX_PLANNING_NOTE_LENGTH = 500
export const MAX_UNLOAD_ORDER = 99
export const MAX_FINGERPRINT_LENGTH = 52428800
export const MAX_ORIENTATION_CODE_LENGTH = 40

/** Row colours; a new row number n takes colour n mod 10. */
export const ROW_PALETTE: readonly string[] = Object.freeze([
  '#e7a35d',
  '#79aaa3',
  '#9ba8d8',
  '#d79f9e',
  '#c5b985',
  '#8fb7d3',
  '#b49cc2',
  '#96b28e',
  '#e3bf72',
  '#87a9bd',
])
