// The draft's position controls: its size, the grid step, rotation, typed coordinates, the nudges
// by one step and the orientation among the row's allowed ones. An emptied or unreadable coordinate is
// none: the draft then holds no position to place, and the check line names the field.

import type { DraftPatch } from '../../../engine/core/editor'
import type { orientations_of } from '../../../engine/core/geometry'
import type { CargoRow, EditorPreferences, Placement } from '../../../engine/core/model'
import { field_precision, type UnitSystem } from '../../../engine/core/units'
import { msg, t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import type { Measurements } from '../../kit/measurements'
import { MetricInput } from '../../kit/MetricInput'
import { Select } from '../../kit/Select'
import { GRID_STEPS, grid_step_cm, NO_COORDINATE, orientation_patch, submits_field, type Axis } from './editorRules'

const NUDGES: { axis: Axis; sign: 1 | -1; label: string; text?: string }[] = [
  { axis: 'y', sign: -1, label: msg('Сдвиг по −Y') },
  { axis: 'x', sign: -1, label: msg('Сдвиг по −X') },
  { axis: 'x', sign: 1, label: msg('Сдвиг по +X') },
  { axis: 'y', sign: 1, label: msg('Сдвиг по +Y') },
  { axis: 'z', sign: 1, label: msg('Поднять груз'), text: msg('Вверх') },
  { axis: 'z', sign: -1, label: msg('Опустить груз'), text: msg('Вниз') },
]

export interface DraftPositionProps {
  draft: Placement
  /** The coordinates the fields show: the draft's, or while its preview waits for the keys, as typed. */
  position: Pick<Placement, Axis>
  row: CargoRow
  orientations: ReturnType<typeof orientations_of>
  orientationIndex: number
  locked: boolean
  hasDraft: boolean
  /** The grid step in centimetres, and the preference it comes from. */
  step: number
  gridStep: EditorPreferences['step']
  onGridStep: (step: EditorPreferences['step']) => void
  onPatch: (patch: DraftPatch) => void
  /** A coordinate typed in its field. */
  onType: (patch: DraftPatch) => void
  /** The user went into a coordinate field (focus, a press or a key there). */
  onTouch: (axis: Axis) => void
  onNudge: (axis: Axis, sign: 1 | -1, step: number) => void
  onRotate: () => void
  onCancel: () => void
  onApply: () => void
  m: Measurements
  unitSystem?: UnitSystem
}

export function DraftPosition(props: DraftPositionProps) {
  const { draft, row, orientations, orientationIndex, locked, step, m, onPatch, onTouch } = props
  const size = (o: { length: number; width: number; height: number }) => `${m.n(o.length, 'length', 1)} × ${m.n(o.width, 'length', 1)} × ${m.n(o.height, 'length', 1)} ${m.u('length')}`
  return (
    <>
      <p className="editor-panel__size">
        <span>{t('Длина × ширина × высота')}</span> {size(draft)}
      </p>
      <Field label={t('Шаг сетки')}>
        <Select value={props.gridStep} onChange={(e) => props.onGridStep(Number(e.target.value) as EditorPreferences['step'])}>
          {GRID_STEPS.map((s) => (
            <option key={s} value={s}>{`${m.n(grid_step_cm(s, m.system), 'length', 2)} ${m.u('length')}`}</option>
          ))}
        </Select>
      </Field>
      <Button size="sm" onClick={props.onRotate} disabled={locked} title={t('Повернуть · R')}>
        {t('Повернуть')}
      </Button>
      <fieldset className="editor-panel__coords" disabled={locked}>
        <legend>{m.text('Положение, см')}</legend>
        {(['x', 'y', 'z'] as const).map((axis) => (
          <Field key={axis} label={axis.toUpperCase()}>
            <MetricInput
              className="input"
              value={props.position[axis]}
              quantity="length"
              precision={field_precision('length')}
              step={0.1}
              unitSystem={props.unitSystem}
              emptyValue={NO_COORDINATE}
              unreadableValue={NO_COORDINATE}
              onChange={(v) => props.onType({ [axis]: v ?? NO_COORDINATE })}
              onFocus={() => onTouch(axis)}
              onPointerDown={() => onTouch(axis)}
              onKeyDown={(e) => {
                onTouch(axis)
                // Enter in a coordinate applies what was typed, as a form field submits; Escape there
                // cancels the draft as it does elsewhere in the editor.
                if (e.key === 'Escape' && props.hasDraft) {
                  e.preventDefault()
                  return props.onCancel()
                }
                if (!submits_field(e)) return
                e.preventDefault()
                props.onApply()
              }}
            />
          </Field>
        ))}
      </fieldset>
      <div className="editor-panel__nudges">
        {NUDGES.map((n) => (
          <Button key={`${n.axis}${n.sign}`} size="sm" aria-label={t(n.label)} title={t(n.label)} disabled={locked} onClick={() => props.onNudge(n.axis, n.sign, step)}>
            {n.text ? t(n.text) : `${n.sign < 0 ? '−' : '+'}${n.axis.toUpperCase()}`}
          </Button>
        ))}
        <Button size="sm" disabled={locked} onClick={() => onPatch({ z: 0 })}>
          {t('На пол')}
        </Button>
      </div>
      <Field label={t('Ориентация')}>
        <Select value={orientationIndex} disabled={locked} onChange={(e) => onPatch(orientation_patch(orientations[Number(e.target.value)]!))}>
          {orientationIndex < 0 && <option value={-1}>—</option>}
          {orientations.map((o, i) => (
            <option key={i} value={i}>
              {`${size(o)}${o.cylinderAxis && row.shape === 'cylinder' ? ` · ${o.cylinderAxis}` : ''}${row.massCenter ? ` · ${i + 1}` : ''}`}
            </option>
          ))}
        </Select>
      </Field>
    </>
  )
}
