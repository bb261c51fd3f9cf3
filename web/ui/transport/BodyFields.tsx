// The fields of the body the transport form edits: dimensions, doors, payload, gap, floor pressure, the
// balance profile and the axle model.
import type { Equipment } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { AxleSettings } from './AxleSettings'
import { BalanceSettings } from './BalanceSettings'
import { DIMENSIONS, edit_dimension, edit_gap, FIELD_RANGES, set_axles, set_balance, set_floor_pressure, type Dimension } from './equipmentDraft'
import { MeasureField } from './fields'
import type { EquipmentDraft } from './useEquipmentDraft'

const FIELD_LABELS: Record<Dimension, () => string> = {
  length: () => t('Длина'),
  width: () => t('Ширина'),
  height: () => t('Высота'),
  doorWidth: () => t('Ширина двери'),
  doorHeight: () => t('Высота двери'),
  payload: () => t('Грузоподъёмность'),
}

export function BodyFields({ form, body }: { form: EquipmentDraft; body: Equipment }) {
  const { draft, target, change } = form
  return (
    <section className="transport-section" aria-label={t('Параметры')}>
      <h3 className="transport-section__title">
        {t('Параметры')} {target === 'all' ? t('все контейнеры') : t('контейнер № {p0}', { p0: target + 1 })}
      </h3>
      <div className="transport-grid">
        {DIMENSIONS.map((key) => (
          <MeasureField
            key={key}
            label={FIELD_LABELS[key]()}
            quantity={key === 'payload' ? 'mass' : 'length'}
            value={body[key]}
            min={key === 'payload' ? FIELD_RANGES.payload.min : FIELD_RANGES.dimension.min}
            max={key === 'payload' ? FIELD_RANGES.payload.max : FIELD_RANGES.dimension.max}
            required
            onChange={(value) => change(edit_dimension(draft, target, key, value))}
          />
        ))}
        <MeasureField
          label={t('Зазор между грузовыми местами')}
          quantity="length"
          value={body.gap}
          min={FIELD_RANGES.gap.min}
          max={FIELD_RANGES.gap.max}
          required
          onChange={(value) => change(edit_gap(draft, target, value))}
        />
        <MeasureField
          label={t('Допустимое давление на пол')}
          quantity="pressure"
          value={body.floorPressureLimit ?? null}
          min={FIELD_RANGES.floorPressure.min}
          placeholder={t('Не подтверждено (n)')}
          hint={t('По данным оператора контейнера. Проверено по известной массе и фактической площади опоры, включая груз сверху.')}
          onChange={(value) => change(set_floor_pressure(draft, target, value))}
        />
      </div>
      <BalanceSettings body={body} onChange={(profile) => change(set_balance(draft, target, profile))} />
      <AxleSettings body={body} onChange={(model) => change(set_axles(draft, target, model))} />
      <p className="transport-note">
        {t('Выберите конкретный контейнер, чтобы заменить только его, например DC → HC. Закреплённые места сохраняются; несовместимые размеры потребуют открепления. Пресеты приблизительны.')}
      </p>
    </section>
  )
}
