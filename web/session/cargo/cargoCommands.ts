// The cargo tab's commands over the store's functions: saving, copying, moving, deleting and importing rows,
// the order and the catalogue templates. Each refusal is told as a notice; a dialog closes only on success.
import type { CargoRow, Project } from '../../engine/core/model'
import { fill } from '../../engine/core/messages'
import { new_cargo_row } from '../../engine/core/records'
import { validate_project } from '../../engine/core/validate'
import { msg } from '../../engine/i18n/messages'
import type { CargoDialog } from './dialogs'
import { add_template, catalogue_full_notice } from './catalogueActions'
import { copied_row, reorder_rows, swap_rows } from './rowEdits'

const PALLET_COPY_REFUSED = msg('Содержимое паллеты связано с исходными единицами. Чтобы изменить сборку, вернитесь к версии до паллетирования.')
const PALLET_TEMPLATE_REFUSED = msg('Паллетные сборки нельзя сохранять как шаблоны исходных коробок.')

export interface CargoCommandDeps {
  readonly project: Project
  readonly catalog: readonly CargoRow[]
  readonly dialog: CargoDialog | null
  readonly selectedRowId?: string | null | undefined
  /** The store's edit_project: true when the change was committed. */
  onEditProject(patch: Partial<Project>): boolean | Promise<boolean>
  onPersistCatalog(catalog: CargoRow[]): boolean | Promise<boolean>
  onNotice(text: string): void
  onSelectRow(id: string | null): void
  /** Opens a cargo dialog, or closes the open one with null. */
  onDialog(dialog: CargoDialog | null): void
  onOpenPallet?: ((rowId: string) => void) | undefined
  onFirstCargo?: (() => void) | undefined
  /** The cargo form or the import dialog was closed. */
  onDialogClose?: (() => void) | undefined
}

export function cargo_commands(deps: CargoCommandDeps) {
  const { project, catalog, onEditProject, onNotice } = deps
  const rows = project.cargo

  const close = () => {
    if (deps.dialog?.kind === 'cargo-form' || deps.dialog?.kind === 'cargo-import') deps.onDialogClose?.()
    deps.onDialog(null)
  }

  return {
    close,
    addRow: () => deps.onDialog({ kind: 'cargo-form', row: new_cargo_row(rows.length), isNew: true }),
    /** A pallet row opens the pallet details; any other row the cargo form. */
    openRow(row: CargoRow): void {
      if (row.pallet) deps.onOpenPallet?.(row.id)
      else deps.onDialog({ kind: 'cargo-form', row, isNew: false })
    },

    async saveRow(row: CargoRow): Promise<string | null> {
      const exists = rows.some((r) => r.id === row.id)
      const next = exists ? rows.map((r) => (r.id === row.id ? row : r)) : [...rows, row]
      const first = validate_project({ ...project, cargo: next })[0]
      if (first) return first
      if (!(await onEditProject({ cargo: next }))) return null
      if (!exists) deps.onFirstCargo?.()
      close()
      onNotice(exists ? msg('Груз обновлён. Пересчитайте раскладку.') : msg('Груз добавлен'))
      return null
    },

    copyRow(row: CargoRow): void {
      if (row.pallet) return onNotice(PALLET_COPY_REFUSED)
      deps.onDialog({ kind: 'cargo-form', row: copied_row(row), isNew: true })
    },

    async saveTemplate(row: CargoRow): Promise<void> {
      if (row.pallet) return onNotice(PALLET_TEMPLATE_REFUSED)
      const next = add_template(catalog, row)
      if (!next) return onNotice(catalogue_full_notice())
      if (!(await deps.onPersistCatalog(next))) return
      close()
      onNotice(fill(msg('«{p0}» сохранён в шаблоны каталога'), row.name))
    },

    async moveRow(row: CargoRow, direction: -1 | 1): Promise<void> {
      const index = rows.indexOf(row)
      const next = swap_rows(rows, index, direction)
      if (!next) return
      if (await onEditProject({ cargo: next, orderMode: 'list' })) onNotice(fill(msg('Позиция перемещена на № {p0}. Пересчитайте загрузку.'), index + direction + 1))
    },

    async deleteRow(row: CargoRow): Promise<void> {
      if (!(await onEditProject({ cargo: rows.filter((r) => r.id !== row.id) }))) return
      if (deps.selectedRowId === row.id) deps.onSelectRow(null)
      close()
      onNotice(msg('Груз удалён'))
    },

    async saveOrder(ids: string[], selectedId: string): Promise<boolean> {
      const next = reorder_rows(rows, ids)
      if (!next) {
        onNotice(msg('Список грузов изменился. Откройте порядок заново.'))
        return false
      }
      if (next.every((r, i) => r === rows[i])) {
        close()
        return true
      }
      if (!(await onEditProject({ cargo: next, orderMode: 'list' }))) return false
      deps.onSelectRow(selectedId)
      close()
      onNotice(msg('Порядок грузов сохранён. Пересчитайте загрузку.'))
      return true
    },

    async importRows(next: CargoRow[]): Promise<null> {
      if (!(await onEditProject({ cargo: next }))) return null
      if (next.length > 0) deps.onFirstCargo?.()
      close()
      onNotice(msg('Груз импортирован. Рассчитайте загрузку.'))
      return null
    },
  }
}

export type CargoCommands = ReturnType<typeof cargo_commands>
