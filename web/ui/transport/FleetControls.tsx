// The transport form's fleet controls: the container count, the container the fields edit, and the
// summary of every container, any of which can be made the one edited.
import { useId } from 'react'
import type { Equipment } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Field } from '../kit/Field'
import { useMeasurements } from '../kit/measurements'
import { display_name } from '../../engine/core/catalogue'
import { MAX_CONTAINERS, MIN_CONTAINERS } from './equipmentDraft'
import type { EquipmentDraft } from './useEquipmentDraft'
import { Select } from '../kit/Select'

const containerLabel = (b: Equipment, i: number) => `№ ${i + 1} · ${display_name(b, t)}`

export function FleetSummary({ form }: { form: EquipmentDraft }) {
  const m = useMeasurements()
  return (
    <div className="transport-fleet" role="group" aria-label={t('Состав транспорта')}>
      {form.draft.map((b, i) => (
        <button key={i} type="button" className="transport-fleet__item" aria-pressed={form.target === i} onClick={() => form.setTarget(i)}>
          <span className="transport-card__name">{containerLabel(b, i)}</span>
          <span className="transport-card__figures">
            {t('Дверь')} {m.n(b.doorWidth)} × {m.n(b.doorHeight)} {m.u('length')}
          </span>
          <span className="transport-card__figures">
            {m.n(b.payload, 'mass', 1)} {m.u('mass')}
          </span>
        </button>
      ))}
    </div>
  )
}

export function QuantityField({ form }: { form: EquipmentDraft }) {
  const countId = useId()
  return (
    <Field className="transport-field transport-field--inline" htmlFor={countId} label={t('Количество')}>
      <span className="transport-field__control">
        <input
          id={countId}
          className="transport-input transport-input--count"
          type="number"
          min={MIN_CONTAINERS}
          max={MAX_CONTAINERS}
          step={1}
          required
          value={form.countText}
          onChange={(e) => form.resize(e.currentTarget.value)}
          onBlur={form.settleCount}
        />
        <span className="transport-field__unit">{t('шт.')}</span>
      </span>
    </Field>
  )
}

export function TargetSelect({ form }: { form: EquipmentDraft }) {
  const targetId = useId()
  return (
    <Field className="transport-field transport-field--inline" htmlFor={targetId} label={t('Редактировать параметры')}>
      <Select
        id={targetId}
        className="transport-select"
        aria-label={t('Редактировать контейнер')}
        value={String(form.target)}
        onChange={(e) => form.setTarget(e.currentTarget.value === 'all' ? 'all' : Number(e.currentTarget.value))}
      >
        <option value="all">{t('Все контейнеры')}</option>
        {form.draft.map((b, i) => (
          <option key={i} value={i}>
            {containerLabel(b, i)}
          </option>
        ))}
      </Select>
    </Field>
  )
}
