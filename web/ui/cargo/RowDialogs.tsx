// The cargo list's small dialogs: one row's actions, the question before deleting it, and the template
// picker that starts a new row from a catalogue row.
import { copy_row } from '../../engine/core/catalogueRows'
import type { CargoRow } from '../../engine/core/model'
import { shape_label } from '../../engine/core/records'
import { t } from '../../engine/i18n'
import type { CargoCommands } from '../../session/cargo/cargoCommands'
import type { CargoDialog } from '../../session/store/view'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { useMeasurements } from '../kit/measurements'
import { useCommand } from '../kit/useCommand'
import { row_dimensions } from './rowDimensions'
import { RowSymbol } from './RowSymbol'

interface RowDialogProps {
  readonly row: CargoRow
  readonly rows: readonly CargoRow[]
  readonly editsDisabled: boolean
  readonly commands: CargoCommands
  readonly onDialog: (dialog: CargoDialog) => void
}

export function RowActionsDialog({ row, rows, editsDisabled, commands, onDialog }: RowDialogProps) {
  const index = rows.indexOf(row)
  return (
    <Dialog title={t('Позиция {p0} · {p1}', { p0: index + 1, p1: row.name })} onClose={commands.close} className="cargo-dialog cargo-actions-dialog">
      <div className="cargo-menu">
        <button type="button" className="cargo-menu-item" onClick={() => commands.copy_row(row)}>
          {t('Создать копию позиции')}
        </button>
        <button type="button" className="cargo-menu-item" disabled={editsDisabled} onClick={() => void commands.save_template(row)}>
          {t('Сохранить в шаблоны')}
        </button>
        <button type="button" className="cargo-menu-item" disabled={editsDisabled || index === 0} onClick={() => void commands.move_row(row, -1)}>
          {t('Переместить вверх')}
        </button>
        <button type="button" className="cargo-menu-item" disabled={editsDisabled || index === rows.length - 1} onClick={() => void commands.move_row(row, 1)}>
          {t('Переместить вниз')}
        </button>
        <button type="button" className="cargo-menu-item" disabled={rows.length < 2} onClick={() => onDialog({ kind: 'cargo-order', startId: row.id })}>
          {t('Переместить на позицию…')}
        </button>
        <button type="button" className="cargo-menu-item cargo-menu-item--danger" onClick={() => onDialog({ kind: 'cargo-delete', rowId: row.id })}>
          {t('Удалить позицию')}
        </button>
      </div>
    </Dialog>
  )
}

export function DeleteRowDialog({ row, editsDisabled, commands }: Omit<RowDialogProps, 'rows' | 'onDialog'>) {
  const undo = useCommand('undo')
  return (
    <Dialog
      className="cargo-dialog"
      title={t('Удалить груз?')}
      onClose={commands.close}
      footer={
        <>
          <Button onClick={commands.close}>{t('Оставить')}</Button>
          <Button variant="danger" disabled={editsDisabled} onClick={() => void commands.delete_row(row)}>
            {t('Удалить')}
          </Button>
        </>
      }
    >
      <p>
        «{row.name}» — {row.quantity} {t('мест. Изменение можно отменить кнопкой ↶ или {p0}.', { p0: undo.shortcut, p1: row.quantity })}
      </p>
    </Dialog>
  )
}

export function TemplatePicker({ catalog, onClose, onDialog }: { catalog: readonly CargoRow[]; onClose: () => void; onDialog: (dialog: CargoDialog) => void }) {
  const m = useMeasurements()
  return (
    <Dialog className="cargo-dialog" title={t('Добавить груз из шаблона')} wide onClose={onClose}>
      {catalog.length === 0 ? (
        <p className="cargo-hint">
          {t('Шаблонов пока нет. Откройте действия нужной позиции (⋯) и выберите «Сохранить в шаблоны» или сохраните весь список в каталог.')}
        </p>
      ) : (
        <>
          <div className="cargo-template-list">
            {catalog.map((row, i) => (
              <button key={row.id} type="button" className="cargo-template" onClick={() => onDialog({ kind: 'cargo-form', row: copy_row(row), isNew: true })}>
                <RowSymbol row={row} />
                <strong>
                  {i + 1}. {row.name}
                </strong>
                <span>{t(shape_label(row))}</span>
                <span>{row_dimensions(row, m)}</span>
                <span>{row.weight === null ? t('вес неизвестен') : m.text('{p0} кг/место', { p0: m.n(row.weight, 'mass', 1) })}</span>
              </button>
            ))}
          </div>
          <p className="cargo-hint">{t('Количество и параметры можно изменить перед добавлением')}</p>
        </>
      )}
    </Dialog>
  )
}
