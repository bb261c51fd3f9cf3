// The "Cargo location" dialog: typed X, Y, Z and one of the row's allowed orientations for one placed
// unit. Saving is the shell's: it runs the checked move on the current plan and commits it; a refusal
// comes back as the message shown here. A coordinate field left empty or unreadable saves nothing.

import { useState } from 'react'
import { oriented_mass_center, orientations_of } from '../../../engine/core/geometry'
import type { PlacementValues } from '../../../engine/core/move'
import type { Placement, Project } from '../../../engine/core/model'
import { field_precision, type UnitSystem } from '../../../engine/core/units'
import { t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Field } from '../../kit/Field'
import { MetricInput } from '../../kit/MetricInput'
import { useMeasurements } from '../../kit/measurements'
import { Notice } from '../../kit/Notice'
import { Select } from '../../kit/Select'
import { INVALID_POSITION } from '../../../engine/core/editor'
import { coordinate_refusal, NO_COORDINATE, orientation_index, orientation_patch, submits_field } from './editorRules'

/** The shell's answer: saved, or the message to show (null when the shell told the user itself). */
export type PositionSaveOutcome = { ok: true } | { ok: false; error: string | null }

export interface PositionDialogProps {
  project: Project
  placement: Placement
  onCancel: () => void
  onSave: (unitId: string, values: PlacementValues) => Promise<PositionSaveOutcome>
  unitSystem?: UnitSystem
}

export function PositionDialog({ project, placement, onCancel, onSave, unitSystem }: PositionDialogProps) {
  const m = useMeasurements(unitSystem)
  const row = project.cargo.find((r) => r.id === placement.cargoId)
  const orientations = row ? orientations_of(row) : []
  const [x, setX] = useState(placement.x)
  const [y, setY] = useState(placement.y)
  const [z, setZ] = useState(placement.z)
  const [orientation, setOrientation] = useState(() => (row ? Math.max(0, orientation_index(row, placement)) : 0))
  const [error, setError] = useState<string | null>(null)
  // Once a save was asked for, a coordinate field that holds no number is named until it holds one.
  const [asked, setAsked] = useState(false)
  const missing = asked ? coordinate_refusal({ x, y, z }) : null
  const [busy, setBusy] = useState(false)

  const save = async () => {
    setAsked(true)
    if (coordinate_refusal({ x, y, z }) !== null) return
    const chosen = orientations[orientation]
    if (!chosen) return setError(INVALID_POSITION)
    setBusy(true)
    const outcome = await onSave(placement.unitId, { x, y, z, ...orientation_patch(chosen) } as PlacementValues)
    setBusy(false)
    if (!outcome.ok) setError(outcome.error)
  }

  const label = (i: number) => {
    const o = orientations[i]!
    let text = `${m.n(o.length, 'length', 1)} × ${m.n(o.width, 'length', 1)} × ${m.n(o.height, 'length', 1)} ${m.u('length')}`
    if (row?.shape === 'cylinder' && o.cylinderAxis) text += ` ${t('· ось {p0}', { p0: o.cylinderAxis })}`
    if (row?.massCenter) {
      const c = oriented_mass_center(row, { ...placement, ...o, x: 0, y: 0, z: 0 })
      text += ` ${m.text('· ЦТ {p0} см', { p0: `${m.n(c.x, 'length', 1)} / ${m.n(c.y, 'length', 1)} / ${m.n(c.z, 'length', 1)}` })}`
    }
    return text
  }

  return (
    <Dialog
      title={t('Место груза')}
      onClose={onCancel}
      unsaved={!busy && (!Object.is(x, placement.x) || !Object.is(y, placement.y) || !Object.is(z, placement.z) || orientation !== (row ? Math.max(0, orientation_index(row, placement)) : 0))}
      busy={busy}
      footer={
        <>
          <Button onClick={onCancel}>{t('Отмена')}</Button>
          <Button variant="primary" disabled={busy} onClick={() => void save()}>
            {t('Проверить и применить')}
          </Button>
        </>
      }
    >
      <p>{t('{p0} · место {p1}', { p0: row?.name ?? placement.cargoId, p1: placement.instance })}</p>
      <div className="position-dialog__coords">
        {(
          [
            ['X', x, setX],
            ['Y', y, setY],
            ['Z', z, setZ],
          ] as const
        ).map(([name, value, set]) => (
          <Field key={name} label={name}>
            <MetricInput
              className="input"
              value={value}
              quantity="length"
              precision={field_precision('length')}
              min={0}
              step={0.1}
              unitSystem={unitSystem}
              emptyValue={NO_COORDINATE}
              unreadableValue={NO_COORDINATE}
              onChange={(v) => set(v ?? NO_COORDINATE)}
              onKeyDown={(e) => {
                // Enter in a coordinate checks and applies, as the dialog's main button does.
                if (!submits_field(e) || busy) return
                e.preventDefault()
                void save()
              }}
            />
          </Field>
        ))}
      </div>
      <p className="position-dialog__hint">{t('X — от глухого торца, Y — от боковой стенки, Z — от пола.')}</p>
      <Field label={t('Ориентация места')}>
        <Select value={orientation} onChange={(e) => setOrientation(Number(e.target.value))}>
          {orientations.map((_, i) => (
            <option key={i} value={i}>
              {label(i)}
            </option>
          ))}
        </Select>
      </Field>
      <p className="position-dialog__note">{t('Перед сохранением проверим пересечения, границы и опору всего груза. Порядок загрузки обновится автоматически.')}</p>
      {(missing !== null || error) && (
        <Notice tone="error" as="p" role="alert">
          {missing ?? t(error ?? '')}
        </Notice>
      )}
    </Dialog>
  )
}
