// The normalised readings of optional fields: every solver and check reads these instead of the raw members.

import { UNORDERED } from './limits'
import type { Axis, CargoRow, Clearances, LoadingMode, Placement, Project, Rotation } from './model'

/** A roll lies down unless told otherwise; a bucket always stands; a box without a rule keeps its top up when upright. */
export function effectiveRotation(row: Pick<CargoRow, 'shape' | 'cylinderKind' | 'rotation' | 'upright'>): Rotation {
  if (row.shape === 'cylinder') return row.cylinderKind === 'roll' ? (row.rotation ?? 'all') : 'horizontal'
  return row.rotation ?? (row.upright ? 'horizontal' : 'all')
}

/** 1 is unloaded first; 0 and absent read as 100, after every ordered row. */
export function effectiveUnloadOrder(row: Pick<CargoRow, 'unloadOrder'>): number {
  const order = row.unloadOrder
  return typeof order === 'number' && order !== 0 ? order : UNORDERED
}

/** Inside a pallet record an absent order reads as 0. */
export function palletUnloadOrder(row: Pick<CargoRow, 'unloadOrder'>): number {
  return row.unloadOrder ?? 0
}

export function hasUnloadOrder(row: Pick<CargoRow, 'unloadOrder'>): boolean {
  return effectiveUnloadOrder(row) !== UNORDERED
}

export function hasTopLoadLimit(row: Pick<CargoRow, 'maxTopLoad'>): boolean {
  return typeof row.maxTopLoad === 'number'
}

export function isRoll(row: Pick<CargoRow, 'shape' | 'cylinderKind'>): boolean {
  return row.shape === 'cylinder' && row.cylinderKind === 'roll'
}

/** Floor first unless the project says exactly false. */
export function plansFloorFirst(project: Pick<Project, 'floorFirst'>): boolean {
  return project.floorFirst !== false
}

export function clearancesOf(project: Pick<Project, 'clearances'>): Clearances {
  const c = project.clearances
  return { wall: c?.wall ?? 0, ceiling: c?.ceiling ?? 0, door: c?.door ?? 0 }
}

export function handlingLiftOf(project: Pick<Project, 'handlingLift'>): number {
  return project.handlingLift ?? 0
}

export function loadingModeOf(project: Pick<Project, 'loadingMode'>): LoadingMode {
  return project.loadingMode === 'straight' ? 'straight' : 'geometry'
}

export function cylinderAxisOf(placement: Pick<Placement, 'cylinderAxis'>): Axis {
  return placement.cylinderAxis ?? 'z'
}

const PERMUTATIONS = ['xyz', 'yxz', 'xzy', 'zxy', 'yzx', 'zyx'] as const
const ODD_PERMUTATIONS = new Set(['yxz', 'xzy', 'zyx'])
export const DEFAULT_ORIENTATION_CODE = 'xyz:+++'

export function orientationPermutations(): readonly string[] {
  return PERMUTATIONS
}

export function isOddPermutation(permutation: string): boolean {
  return ODD_PERMUTATIONS.has(permutation)
}

/**
 * The one normal form of an orientation code: absent reads "xyz:+++", and a bare permutation takes the
 * signs of a proper rotation ("-++" when odd, "+++" when even). Any other text is kept as written.
 */
export function normalOrientationCode(code: string | undefined): string {
  if (code === undefined) return DEFAULT_ORIENTATION_CODE
  if ((PERMUTATIONS as readonly string[]).includes(code)) return `${code}:${isOddPermutation(code) ? '-++' : '+++'}`
  return code
}

export function orientationCodeOf(placement: Pick<Placement, 'orientationCode'>): string {
  return normalOrientationCode(placement.orientationCode)
}

export interface ParsedOrientation {
  /** Own axis (0 x, 1 y, 2 z) lying along container axis k. */
  axes: [number, number, number]
  /** +1 when own axis k points along the container axis, -1 against it. */
  signs: [number, number, number]
}

const AXIS_INDEX: Record<string, number> = { x: 0, y: 1, z: 2 }

/** The parts of a normalised code, or null when it is no code of a proper rotation. */
export function parseOrientationCode(code: string | undefined): ParsedOrientation | null {
  const text = normalOrientationCode(code)
  const m = /^(xyz|yxz|xzy|zxy|yzx|zyx):([+-])([+-])([+-])$/.exec(text)
  if (!m) return null
  const perm = m[1]!
  const signs = [m[2], m[3], m[4]].map((s) => (s === '-' ? -1 : 1)) as [number, number, number]
  const product = signs[0] * signs[1] * signs[2]
  if (product !== (isOddPermutation(perm) ? -1 : 1)) return null
  return { axes: [AXIS_INDEX[perm[0]!]!, AXIS_INDEX[perm[1]!]!, AXIS_INDEX[perm[2]!]!], signs }
}
