// The add mode's cargo list: each row of the project with the units of it left to place, one of
// which is picked for the next block.

import { t } from '../../../engine/i18n'
import type { Measurements } from '../../kit/measurements'
import type { editor_inventory } from './editorRules'

export interface EditorInventoryProps {
  inventory: ReturnType<typeof editor_inventory>
  rowId: string | null
  onPick: (rowId: string) => void
  placed: number
  units: number
  m: Measurements
}

export function EditorInventory({ inventory, rowId, onPick, placed, units, m }: EditorInventoryProps) {
  const remainingAll = inventory.reduce((n, e) => n + e.remaining, 0)
  return (
    <div className="editor-panel__inventory">
      <h3>{t('Груз для размещения')}</h3>
      <p>{t('Размещено {p0} из {p1}', { p0: placed, p1: units })}</p>
      {inventory.length === 0 && <p>{t('Добавьте груз в проект, затем выберите его здесь.')}</p>}
      {inventory.length > 0 && remainingAll === 0 && <p>{t('Весь груз размещён. Можно перемещать загруженные блоки.')}</p>}
      <ul>
        {inventory.map(({ row, remaining }) => (
          <li key={row.id}>
            {/* A list entry with the row's swatch, size and count, not a command button. */}
            <button type="button" className="editor-panel__row" aria-pressed={row.id === rowId} disabled={remaining === 0} onClick={() => onPick(row.id)}>
              <span className="editor-panel__swatch" style={{ background: row.color }} aria-hidden="true" />
              <span className="editor-panel__row-name">{row.name}</span>
              <span className="editor-panel__row-size">{`${m.n(row.length, 'length', 1)} × ${m.n(row.width, 'length', 1)} × ${m.n(row.height, 'length', 1)} ${m.u('length')}`}</span>
              <span className="editor-panel__row-left">{`${remaining} ${t('осталось')}`}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  )
}
