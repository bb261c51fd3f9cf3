// The move mode's choice: the placed unit to move, from a list as well as in the scene, and the
// pointer's tool, dragging or putting the unit on a surface.

import { memo } from 'react'
import type { CargoRow, EditorPreferences, Placement } from '../../../engine/core/model'
import { t } from '../../../engine/i18n'
import { Field } from '../../kit/Field'
import { Segment, Segmented } from '../../kit/Segmented'
import { Select } from '../../kit/Select'

export interface UnitChooserProps {
  shown: readonly Placement[]
  rows: ReadonlyMap<string, CargoRow>
  selected: Placement | null
  onSelect: (unitId: string | null) => void
  tool: EditorPreferences['tool']
  onTool: (tool: EditorPreferences['tool']) => void
}

// A container holds up to thousands of units: their entries are built again only when the units or the
// rows change, not on each move of a drag.
const UnitOptions = memo(function UnitOptions({ shown, rows }: Pick<UnitChooserProps, 'shown' | 'rows'>) {
  return shown.map((p) => (
    <option key={p.unitId} value={p.unitId}>{`${rows.get(p.cargoId)?.name ?? p.cargoId} · #${p.instance}`}</option>
  ))
})

export function UnitChooser({ shown, rows, selected, onSelect, tool, onTool }: UnitChooserProps) {
  return (
    <div className="editor-panel__unit">
      <Field label={t('Грузовое место')}>
        <Select value={selected?.unitId ?? ''} onChange={(e) => onSelect(e.target.value === '' ? null : e.target.value)}>
          <option value="">{t('Выберите груз')}</option>
          <UnitOptions shown={shown} rows={rows} />
        </Select>
      </Field>
      <Segmented size="sm" label={t('Инструмент')} className="editor-panel__tools">
        <Segment aria-pressed={tool === 'move'} onClick={() => onTool('move')}>
          {t('Перетаскивание')}
        </Segment>
        <Segment aria-pressed={tool === 'surface'} onClick={() => onTool('surface')}>
          {t('Поставить на поверхность')}
        </Segment>
      </Segmented>
    </div>
  )
}
