// The cargo tab's tools above the list: search, import and add; the shape chips and the undo and redo
// buttons; in the full experience the template picker, the order dialog and the placement priority.
import { Plus, Redo2, Search, Undo2, Upload, X } from 'lucide-react'
import type { OrderMode } from '../../engine/core/model'
import { msg, t } from '../../engine/i18n'
import type { CargoDialog } from '../../session/store/view'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import { useCommand } from '../kit/useCommand'
import type { ShapeFilter } from './cargoRules'

export interface CargoToolsProps {
  readonly full: boolean
  readonly editsDisabled: boolean
  readonly search: string
  readonly shapeFilter: ShapeFilter
  readonly onSearch: (text: string) => void
  readonly onShapeFilter: (filter: ShapeFilter) => void
  readonly templateCount: number
  readonly rowCount: number
  readonly selectedRowId?: string | null | undefined
  readonly orderMode: OrderMode
  readonly onOrderMode: (mode: OrderMode) => void
  readonly onAdd: () => void
  readonly onDialog: (dialog: CargoDialog) => void
}

const SHAPE_CHIPS = [
  ['all', msg('Все грузы')],
  ['box', msg('Прямоугольные')],
  ['cylinder', msg('Цилиндры')],
] as const

/** The undo and redo of the command table; the tooltip tells the shortcut the menu shows. */
function UndoRedo({ editsDisabled }: { editsDisabled: boolean }) {
  const undo = useCommand('undo')
  const redo = useCommand('redo')
  return (
    <div className="cargo-history">
      <IconButton title={undo.hint} label={t('Отменить изменение')} disabled={editsDisabled || !undo.enabled} onClick={undo.run}>
        <Undo2 size={15} aria-hidden />
      </IconButton>
      <IconButton title={redo.hint} label={t('Повторить изменение')} disabled={editsDisabled || !redo.enabled} onClick={redo.run}>
        <Redo2 size={15} aria-hidden />
      </IconButton>
    </div>
  )
}

export function CargoTools(props: CargoToolsProps) {
  const { full, editsDisabled, search, shapeFilter: filter, onDialog } = props
  return (
    <>
      <div className="cargo-tools">
        {full ? (
          <div className="cargo-search">
            <Search size={15} aria-hidden />
            <input className="cargo-input" type="search" aria-label={t('Поиск груза')} placeholder={t('Найти груз...')} value={search} onChange={(e) => props.onSearch(e.currentTarget.value)} />
            {search ? (
              <IconButton label={t('Очистить поиск')} onClick={() => props.onSearch('')}>
                <X size={14} aria-hidden />
              </IconButton>
            ) : null}
          </div>
        ) : (
          <span className="cargo-tools__spacer" />
        )}
        <Button onClick={() => onDialog({ kind: 'cargo-import' })}>
          <Upload size={15} aria-hidden />
          {t('Импорт')}
        </Button>
        <Button variant="primary" disabled={editsDisabled} onClick={props.onAdd}>
          <Plus size={15} aria-hidden />
          {t('Добавить')}
        </Button>
      </div>

      <div className="cargo-filters">
        {full ? (
          <div className="cargo-chips" role="group" aria-label={t('Форма груза')}>
            {SHAPE_CHIPS.map(([value, label]) => (
              <button key={value} type="button" className={`cargo-chip${filter === value ? ' is-active' : ''}`} aria-pressed={filter === value} onClick={() => props.onShapeFilter(value)}>
                {t(label)}
              </button>
            ))}
          </div>
        ) : (
          <span className="cargo-tools__spacer" />
        )}
        <UndoRedo editsDisabled={editsDisabled} />
      </div>

      {full ? (
        <div className="cargo-quick">
          <Button variant="quiet" onClick={() => onDialog({ kind: 'cargo-templates' })}>
            {t('Из шаблона')}
            {props.templateCount > 0 ? ` (${props.templateCount})` : ''}
          </Button>
          <Button variant="quiet" disabled={props.rowCount < 2} onClick={() => onDialog({ kind: 'cargo-order', startId: props.selectedRowId ?? null })}>
            {t('Порядок')}
          </Button>
          <label className="cargo-priority">
            <span>{t('Приоритет')}</span>
            <select
              className="cargo-select"
              aria-label={t('Приоритет размещения')}
              value={props.orderMode}
              disabled={editsDisabled}
              onChange={(e) => props.onOrderMode(e.currentTarget.value as OrderMode)}
            >
              <option value="auto">{t('По размерам')}</option>
              <option value="list">{t('По порядку списка')}</option>
            </select>
          </label>
        </div>
      ) : null}
    </>
  )
}
