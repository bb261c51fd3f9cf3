// The bar below the planner while a cargo row or unit is selected: what is selected and what can be done with it.

import type { ComponentType } from 'react'
import type { Placement, Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'
import type { PlanSelection } from './PlanCard'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'

export interface SelectionBarProps {
  project: Project
  plan: Plan | undefined
  selection: PlanSelection
  editorOpen: boolean
  /** Edits are refused (a commit runs, a search runs). */
  editsDisabled: boolean
  onEditCargo: (cargoId: string) => void
  onPosition: (placement: Placement) => void
  onTogglePin: (placement: Placement) => void
  onClear: () => void
  /** What the selected unit is known by beyond the plan (its bound code), placed beside its position. */
  unitBadge?: ComponentType<{ project: Project; unitId: string }> | undefined
}

export function SelectionBar({ project, plan, selection, editorOpen, editsDisabled, onEditCargo, onPosition, onTogglePin, onClear, unitBadge: UnitBadge }: SelectionBarProps) {
  const m = useMeasurements(project.unitSystem)
  const unit = selection.unitId !== null ? plan?.placements.find((p) => p.unitId === selection.unitId) : undefined
  const rowId = unit?.cargoId ?? selection.cargoId
  const row = rowId !== null ? project.cargo.find((r) => r.id === rowId) : undefined
  if (!row || editorOpen) return null
  const pinned = unit !== undefined && (project.fixedPlacements ?? []).some((f) => f.unitId === unit.unitId)
  return (
    <div className="selection-bar" role="region" aria-label={row.name}>
      <span className="selection-bar__swatch" style={{ background: row.color }} aria-hidden="true" />
      <strong className="selection-bar__name">{row.name}</strong>
      <span className="selection-bar__detail">
        {unit
          ? m.text('Место {p0} · шаг {p1} · X {p2} / Y {p3} / Z {p4} см', { p0: unit.instance, p1: unit.step, p2: m.n(unit.x, 'length', 1), p3: m.n(unit.y, 'length', 1), p4: m.n(unit.z, 'length', 1) })
          : t('{p0} мест · {p1}', {
              p0: row.quantity,
              p1: row.weight === null ? t('вес не задан') : m.text('{p0} кг/шт.', { p0: m.n(row.weight, 'mass', 1) }),
            })}
      </span>
      {unit && UnitBadge && <UnitBadge project={project} unitId={unit.unitId} />}
      <div className="selection-bar__actions">
        <Button onClick={() => onEditCargo(row.id)}>
          {t('Изменить груз')}
        </Button>
        {unit && (
          <>
            <Button onClick={() => onPosition(unit)}>
              {t('Позиция')}
            </Button>
            <Button disabled={editsDisabled} onClick={() => onTogglePin(unit)}>
              {pinned ? t('Снять крепление.') : t('Закрепить')}
            </Button>
          </>
        )}
        <IconButton variant="default" label={t('Снять выделение.')} onClick={onClear}>
          ×
        </IconButton>
      </div>
    </div>
  )
}
