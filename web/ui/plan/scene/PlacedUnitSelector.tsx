// The list of placed units under the view: choosing an entry selects that unit.

import { useId, useMemo } from 'react'
import type { CargoRow, Placement } from '../../../engine/core/model'
import { t } from '../../../engine/i18n'
import { Select } from '../../kit/Select'

interface Props {
  cargo: readonly CargoRow[]
  placements: readonly Placement[]
  selected: string | null
  onSelect: (placement: Placement | null) => void
}

export function sorted_for_selector(placements: readonly Placement[]): Placement[] {
  return [...placements].sort((a, b) => a.step - b.step || (a.unitId < b.unitId ? -1 : a.unitId > b.unitId ? 1 : 0))
}

export function PlacedUnitSelector({ cargo, placements, selected, onSelect }: Props) {
  const id = useId()
  const names = useMemo(() => new Map(cargo.map((r) => [r.id, r.name || r.id] as const)), [cargo])
  const entries = useMemo(() => sorted_for_selector(placements), [placements])
  // Without placed units the selector stays, disabled: the stage keeps its size when a plan arrives, so the
  // scene is not resized (and its buffers not made again) on the first frame of a plan.
  const value = selected !== null && entries.some((p) => p.unitId === selected) ? selected : ''
  return (
    <div className="unit-selector">
      <label htmlFor={id}>{t('Выберите размещённое место')}</label>
      <Select id={id} className="unit-selector__select" value={value} disabled={entries.length === 0} onChange={(e) => onSelect(entries.find((p) => p.unitId === e.target.value) ?? null)}>
        <option value="">{t('Ничего не выбрано')}</option>
        {entries.map((p) => (
          <option key={p.unitId} value={p.unitId}>
            {t('Шаг {p0} · {p1} · место {p2}', { p0: p.step, p1: names.get(p.cargoId) ?? p.cargoId, p2: p.instance })}
          </option>
        ))}
      </Select>
    </div>
  )
}
