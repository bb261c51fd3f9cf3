// The editor's side panel: the mode switch, the cargo to add or the unit to move, and for the draft its
// position controls, wall distances, check line and commands; a failed save shows at its foot.

import type { EditorPreferences, Equipment, Placement, Plan } from '../../../engine/core/model'
import type { UnitSystem } from '../../../engine/core/units'
import { t } from '../../../engine/i18n'
import type { Measurements } from '../../kit/measurements'
import { Notice } from '../../kit/Notice'
import { Segment, Segmented } from '../../kit/Segmented'
import { DraftActions } from './DraftActions'
import { DraftPosition } from './DraftPosition'
import { EditorInventory } from './EditorInventory'
import { wall_distances, type EditorMode } from './editorRules'
import { UnitChooser } from './UnitChooser'
import type { EditorDraft } from './useEditorDraft'
import { WallDistances } from './WallDistances'

export interface EditorSideProps {
  editing: EditorDraft
  plan: Plan
  body: Equipment
  preferences: EditorPreferences
  onPreferences: (patch: Partial<EditorPreferences>) => void
  onMode: (mode: EditorMode) => void
  /** The grid step in centimetres. */
  step: number
  stateLine: string
  disabled: boolean
  onSelect: (unitId: string | null) => void
  onPin: (placement: Placement) => void
  onCancel: () => void
  saveError?: string | null | undefined
  m: Measurements
  unitSystem?: UnitSystem | undefined
}

export function EditorSide({ editing, plan, body, preferences, onPreferences, onMode, step, stateLine, disabled, onSelect, onPin, onCancel, saveError, m, unitSystem }: EditorSideProps) {
  const { mode, draft, fields, draftRow, locked, preview, selectedUnit } = editing
  return (
    <div className="editor-panel__side">
      <Segmented size="sm" label={t('Режим редактора')} className="editor-panel__modes">
        <Segment aria-pressed={mode === 'add'} onClick={() => onMode('add')}>
          {t('Добавить груз')}
        </Segment>
        <Segment aria-pressed={mode === 'move'} onClick={() => onMode('move')}>
          {t('Переместить')}
        </Segment>
      </Segmented>

      {mode === 'add' ? (
        <EditorInventory inventory={editing.inventory} rowId={editing.rowId} onPick={editing.pickRow} placed={plan.placements.length} units={plan.placements.length + plan.unplaced.length} m={m} />
      ) : (
        <UnitChooser shown={editing.shown} rows={editing.rows} selected={selectedUnit} onSelect={onSelect} tool={preferences.tool} onTool={(tool) => onPreferences({ tool })} />
      )}

      {draft && fields && draftRow ? (
        <div className="editor-panel__draft">
          <DraftPosition
            draft={draft}
            position={fields}
            row={draftRow}
            orientations={editing.orientations}
            orientationIndex={editing.orientationIndex}
            locked={locked}
            hasDraft={editing.hasDraft}
            step={step}
            gridStep={preferences.step}
            onGridStep={(next) => onPreferences({ step: next })}
            onPatch={editing.patchDraft}
            onType={editing.typeDraft}
            onTouch={editing.touchField}
            onNudge={editing.nudge}
            onRotate={editing.rotate}
            onCancel={onCancel}
            onApply={editing.apply}
            m={m}
            unitSystem={unitSystem}
          />
          <WallDistances distances={wall_distances(draft, body)} m={m} />
          <DraftActions
            mode={mode}
            stateLine={stateLine}
            preview={preview}
            removal={editing.removal}
            selected={selectedUnit}
            locked={locked}
            disabled={disabled}
            typing={editing.holding}
            hasDraft={editing.hasDraft}
            onPlace={() => void editing.place()}
            onApplyMove={() => void editing.applyMove()}
            onRemove={() => void editing.remove()}
            onPin={onPin}
            onCancel={onCancel}
          />
        </div>
      ) : (
        <div className="editor-panel__empty">
          <h3>{mode === 'add' ? t('Выберите груз из списка') : t('Выберите груз в сцене')}</h3>
          <p>{mode === 'add' ? t('Ставьте доступные места по одному в реальном размере.') : t('Или выберите грузовое место в списке выше.')}</p>
        </div>
      )}
      {saveError && (
        <Notice tone="error" as="p">
          {t(saveError)}
        </Notice>
      )}
    </div>
  )
}
