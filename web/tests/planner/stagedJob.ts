// A mixed export job as planners send it: four 40′ containers, 241 units in 26 rows of machines,
// drums and cartons, most with a note and with handling rules, so that every stage entry of the
// instructions runs to four lines.
import type { CargoRow, Project } from '../../engine/core/model'
import { find_preset } from '../../engine/core/catalogue'
import { project, row } from './fixtures'

type JobRow = [name: string, length: number, width: number, height: number, quantity: number, weight: number, kind: 'box' | 'drum', handling: Partial<CargoRow>, note: string]

const FRAGILE: Partial<CargoRow> = { stackable: false }
const HEAVY: Partial<CargoRow> = { stackable: false, floorOnly: true }
const LOAD_LIMIT: Partial<CargoRow> = { maxTopLoad: 120, unloadOrder: 2 }

const ROWS: readonly JobRow[] = [
  ['CNC turning centre with chip conveyor', 320, 160, 190, 1, 3400, 'box', HEAVY, 'Lift at the marked points only; keep the spindle side towards the doors.'],
  ['Vertical milling machine', 250, 180, 210, 1, 3600, 'box', HEAVY, 'Forks under the skid, never under the table.'],
  ['Surface grinder', 220, 150, 180, 1, 2100, 'box', HEAVY, 'Keep upright.'],
  ['Hydraulic press brake', 300, 140, 220, 1, 4200, 'box', HEAVY, 'Bolted to its skid; do not remove the transport locks.'],
  ['Air compressor unit', 150, 90, 120, 4, 480, 'box', FRAGILE, 'Drain valve closed.'],
  ['Electrical control cabinet', 80, 60, 200, 6, 180, 'box', FRAGILE, 'Glass door, handle with care.'],
  ['Distribution panel', 120, 60, 200, 4, 260, 'box', FRAGILE, ''],
  ['Operator console', 100, 70, 130, 4, 120, 'box', LOAD_LIMIT, 'Screen inside: no pressure on the top.'],
  ['Tool chest, steel', 80, 60, 60, 12, 45, 'box', {}, 'Locked, keys with the driver.'],
  ['Spare parts carton', 60, 40, 40, 36, 20, 'box', LOAD_LIMIT, 'Numbered cartons, keep the numbers visible.'],
  ['Hydraulic oil drum 200 l', 58, 58, 88, 16, 190, 'drum', { stackable: false }, 'Bungs up, on the floor.'],
  ['Coolant concentrate drum', 58, 58, 88, 12, 210, 'drum', { stackable: false }, 'Hazard label facing the doors.'],
  ['Grease keg', 30, 30, 45, 20, 22, 'drum', {}, ''],
  ['Stretch film roll', 50, 50, 150, 8, 70, 'drum', {}, 'Stand on end.'],
  ['Cable drum', 100, 100, 70, 4, 350, 'drum', FRAGILE, 'Chock both sides.'],
  ['Shelving kit, flat-packed', 200, 60, 30, 8, 95, 'box', {}, ''],
  ['Storage bin set', 120, 80, 90, 8, 60, 'box', LOAD_LIMIT, 'Lids taped.'],
  ['Mesh pallet cage', 120, 100, 100, 6, 85, 'box', {}, ''],
  ['Tool cabinet', 100, 50, 180, 4, 140, 'box', FRAGILE, 'Drawers strapped shut.'],
  ['Workbench, assembled', 200, 80, 90, 4, 110, 'box', {}, ''],
  ['Spare motor 15 kW', 110, 70, 80, 4, 520, 'box', HEAVY, 'Shaft protected, do not lift by the shaft.'],
  ['Gearbox in crate', 90, 70, 70, 6, 380, 'box', FRAGILE, 'Oil drained.'],
  ['Filter cartridges carton', 60, 40, 50, 24, 18, 'box', LOAD_LIMIT, 'Keep dry.'],
  ['Manuals and documents box', 40, 30, 30, 11, 12, 'box', {}, 'Load last, deliver to the site office.'],
  ['Pallet of fasteners', 120, 80, 100, 6, 650, 'box', { floorOnly: true }, ''],
  ['Conveyor section', 240, 80, 60, 30, 140, 'box', {}, 'Numbered sections, load in number order.'],
]

/** The job's rows; the quantities add up to 241 units. */
export function staged_job_rows(): CargoRow[] {
  return ROWS.map(([name, length, width, height, quantity, weight, kind, handling, note], i) =>
    row(`job-${i + 1}`, {
      name,
      length,
      width,
      height,
      quantity,
      weight,
      note,
      color: ['#6f9bd1', '#e7a35d', '#79aaa3', '#c58fc2', '#d4c35d'][i % 5]!,
      ...(kind === 'drum' ? { shape: 'cylinder' as const, cylinderKind: 'bucket' as const } : {}),
      ...handling,
    }),
  )
}

/** The job in four 40′ dry containers, its documents in `language`. */
export function staged_job(language: Project['documentLanguage'] = 'en'): Project {
  const container = find_preset('40dc')!.equipment
  return project(staged_job_rows(), { name: 'Plant relocation, hall 3', reference: 'EXP-241', documentLanguage: language, equipment: { ...container, count: 4 } })
}
