// The pallet planner's result accepted into the project: only for the project text it started from and only
// when the pallet rows hold exactly the units they replace. A refusal leaves workspace and undo stack unchanged.

import { canonical_json } from '../../engine/core/fingerprint'
import { msg } from '../../engine/i18n/messages'
import type { CargoRow, Project } from '../../engine/core/model'
import { pallet_rows_consistent } from '../../engine/core/pallet'
import { validate_project } from '../../engine/core/validate'
import { present, type ChangeHost } from '../shared/changeHost'

export const PALLET_PROJECT_CHANGED = msg('Проект изменился. Пересчитайте паллетный план.')
export const PALLET_UNITS_CHANGED = msg('Состав груза изменился. Исходный груз сохранён.')
export const PALLETS_SAVED = msg('Паллеты сохранены. Рассчитайте их размещение в транспорте.')

/** What accepting a pallet result needs of the store beside the change pipeline. */
export interface PalletEditHost extends ChangeHost {
  /** Commits the patched active project without a plan, with its own undo step; every run ends. */
  edit_project(patch: Partial<Project>): Promise<boolean>
}

/** Each source unit of a cargo list under its key, as a one-unit row. */
function unitRows(rows: readonly CargoRow[]): Map<string, string> | null {
  const units = new Map<string, string>()
  const add = (key: string, row: CargoRow): boolean => {
    if (units.has(key)) return false
    const single: CargoRow = { ...row, quantity: 1 }
    if (single.shape === 'box') delete single.cylinderKind
    units.set(key, JSON.stringify(canonical_json(single)))
    return true
  }
  for (const row of rows) {
    if (row.pallet !== undefined) {
      for (const item of row.pallet.items) if (!add(`${item.sourceCargoId}:${item.sourceInstance}`, item.cargo)) return null
    } else {
      for (let i = 1; i <= row.quantity; i++) if (!add(`${row.id}:${i}`, row)) return null
    }
  }
  return units
}

/** Both lists hold exactly the same units, each once, with the same unit data. */
export function same_unit_set(before: readonly CargoRow[], after: readonly CargoRow[]): boolean {
  if (!pallet_rows_consistent(before) || !pallet_rows_consistent(after)) return false
  const a = unitRows(before)
  const b = unitRows(after)
  if (!a || !b || a.size !== b.size) return false
  for (const [key, text] of a) if (b.get(key) !== text) return false
  return true
}

/** The pallet planner's result, accepted only for the project text it started from and the same units. */
export async function apply_pallets(host: PalletEditHost, cargo: CargoRow[], sourceProject: string): Promise<boolean> {
  const now = present(host)
  if (!now || !host.can_edit() || JSON.stringify(now.project) !== sourceProject) {
    host.notify(PALLET_PROJECT_CHANGED)
    return false
  }
  if (!same_unit_set(now.project.cargo, cargo)) {
    host.notify(PALLET_UNITS_CHANGED)
    return false
  }
  const messages = validate_project({ ...now.project, cargo })
  if (messages.length > 0) {
    host.notify(messages[0]!)
    return false
  }
  if (!(await host.edit_project({ cargo }))) return false
  host.notify(PALLETS_SAVED)
  return true
}

/** The pallet edits over the store's port. */
export function create_pallet_edits(host: PalletEditHost) {
  return { apply_pallets: (cargo: CargoRow[], sourceProject: string) => apply_pallets(host, cargo, sourceProject) }
}
