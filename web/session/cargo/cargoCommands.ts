// The cargo tab's commands over the store: saving, copying, moving, deleting and importing rows, the order
// and the catalogue templates. Each refusal is told as a notice; a dialog closes only on success.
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

/** What the cargo commands read and ask of the store; what they read is read when a command runs. */
export interface CargoCommandHost {
  /** The active project. */
  project(): Project
  catalog(): readonly CargoRow[]
  selected_row(): string | null
  /** The store's edit_project: true when the change was committed. */
  edit_project(patch: Partial<Project>): Promise<boolean>
  persist_catalog(catalog: CargoRow[]): Promise<boolean>
  notify(text: string): void
  select_row(id: string | null): void
  open_dialog(dialog: CargoDialog): void
  /** Closes the open cargo dialog. */
  close_dialog(): void
  /** A pallet row opens the pallet details. */
  open_pallet(rowId: string): void
  /** A first cargo row, or a non-empty table, was committed. */
  first_cargo(): void
}

export function cargo_commands(host: CargoCommandHost) {
  const { notify } = host
  const close = () => host.close_dialog()

  return {
    close,
    add_row: () => host.open_dialog({ kind: 'cargo-form', row: new_cargo_row(host.project().cargo.length), isNew: true }),
    /** A pallet row opens the pallet details; any other row the cargo form. */
    open_row(row: CargoRow): void {
      if (row.pallet) host.open_pallet(row.id)
      else host.open_dialog({ kind: 'cargo-form', row, isNew: false })
    },

    async save_row(row: CargoRow): Promise<string | null> {
      const project = host.project()
      const rows = project.cargo
      const exists = rows.some((r) => r.id === row.id)
      const next = exists ? rows.map((r) => (r.id === row.id ? row : r)) : [...rows, row]
      const first = validate_project({ ...project, cargo: next })[0]
      if (first) return first
      if (!(await host.edit_project({ cargo: next }))) return null
      if (!exists) host.first_cargo()
      close()
      notify(exists ? msg('Груз обновлён. Пересчитайте раскладку.') : msg('Груз добавлен'))
      return null
    },

    copy_row(row: CargoRow): void {
      if (row.pallet) return notify(PALLET_COPY_REFUSED)
      host.open_dialog({ kind: 'cargo-form', row: copied_row(row), isNew: true })
    },

    async save_template(row: CargoRow): Promise<void> {
      if (row.pallet) return notify(PALLET_TEMPLATE_REFUSED)
      const next = add_template(host.catalog(), row)
      if (!next) return notify(catalogue_full_notice())
      if (!(await host.persist_catalog(next))) return
      close()
      notify(fill(msg('«{p0}» сохранён в шаблоны каталога'), row.name))
    },

    async move_row(row: CargoRow, direction: -1 | 1): Promise<void> {
      const rows = host.project().cargo
      const index = rows.indexOf(row)
      const next = swap_rows(rows, index, direction)
      if (!next) return
      if (await host.edit_project({ cargo: next, orderMode: 'list' })) notify(fill(msg('Позиция перемещена на № {p0}. Пересчитайте загрузку.'), index + direction + 1))
    },

    async delete_row(row: CargoRow): Promise<void> {
      const selected = host.selected_row()
      if (!(await host.edit_project({ cargo: host.project().cargo.filter((r) => r.id !== row.id) }))) return
      if (selected === row.id) host.select_row(null)
      close()
      notify(msg('Груз удалён'))
    },

    async save_order(ids: string[], selectedId: string): Promise<boolean> {
      const rows = host.project().cargo
      const next = reorder_rows(rows, ids)
      if (!next) {
        notify(msg('Список грузов изменился. Откройте порядок заново.'))
        return false
      }
      if (next.every((r, i) => r === rows[i])) {
        close()
        return true
      }
      if (!(await host.edit_project({ cargo: next, orderMode: 'list' }))) return false
      host.select_row(selectedId)
      close()
      notify(msg('Порядок грузов сохранён. Пересчитайте загрузку.'))
      return true
    },

    async import_rows(next: CargoRow[]): Promise<null> {
      if (!(await host.edit_project({ cargo: next }))) return null
      if (next.length > 0) host.first_cargo()
      close()
      notify(msg('Груз импортирован. Рассчитайте загрузку.'))
      return null
    },
  }
}

export type CargoCommands = ReturnType<typeof cargo_commands>
