// The axle and empty-vehicle model of the edited body, with the optional tractor of a semitrailer.
import type { AxleKind, AxleModel, TractorModel } from '../../engine/core/axleModel'
import type { Equipment } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { FIELD_RANGES, axles_switched_on, change_axle_kind, toggle_tractor } from './equipmentDraft'
import { MeasureField, ModelSection, Toggle } from './fields'
import { Field } from '../kit/Field'
import { Select } from '../kit/Select'

type ModelKey = Exclude<keyof AxleModel, 'kind' | 'tractor'>
type Range = { min: number; max: number }

const { axlePosition, axleMass, axleLimit, axleLength } = FIELD_RANGES

interface BodyField {
  key: ModelKey
  quantity: 'length' | 'mass'
  range: Range
  label: (kind: AxleKind) => string
}

const BODY_FIELDS: readonly BodyField[] = [
  { key: 'frontSupportX', quantity: 'length', range: axlePosition, label: (k) => (k === 'semitrailer' ? t('Положение шкворня') : t('Положение передней опоры')) },
  { key: 'rearSupportX', quantity: 'length', range: axlePosition, label: (k) => (k === 'semitrailer' ? t('Положение центра группы осей прицепа') : t('Положение задней опоры')) },
  { key: 'tareWeight', quantity: 'mass', range: axleMass, label: () => t('Масса порожнего транспорта / прицепа') },
  { key: 'tareCenterX', quantity: 'length', range: axlePosition, label: () => t('Продольный центр тяжести порожнего транспорта') },
  { key: 'frontLimit', quantity: 'mass', range: axleLimit, label: (k) => (k === 'semitrailer' ? t('Допустимая нагрузка на шкворень') : t('Допустимая нагрузка на переднюю опору')) },
  { key: 'rearLimit', quantity: 'mass', range: axleLimit, label: (k) => (k === 'semitrailer' ? t('Допустимая нагрузка на группу осей прицепа') : t('Допустимая нагрузка на заднюю опору')) },
  { key: 'grossLimit', quantity: 'mass', range: axleLimit, label: (k) => (k === 'rigid' ? t('Допустимая полная масса транспортного средства') : t('Допустимая полная масса прицепа')) },
]

interface TractorField {
  key: keyof TractorModel
  quantity: 'length' | 'mass'
  range: Range
  label: () => string
}

const TRACTOR_FIELDS: readonly TractorField[] = [
  { key: 'wheelbase', quantity: 'length', range: axleLength, label: () => t('Колёсная база тягача') },
  { key: 'kingpinFromFrontAxle', quantity: 'length', range: axlePosition, label: () => t('Положение седельно-сцепного устройства от передней оси тягача') },
  { key: 'frontUnladen', quantity: 'mass', range: axleMass, label: () => t('Тягач без груза: передняя ось') },
  { key: 'rearUnladen', quantity: 'mass', range: axleMass, label: () => t('Тягач без груза: ведущая ось / группа') },
  { key: 'frontLimit', quantity: 'mass', range: axleLimit, label: () => t('Допустимая нагрузка на переднюю ось тягача') },
  { key: 'rearLimit', quantity: 'mass', range: axleLimit, label: () => t('Допустимая нагрузка на ведущую ось / группу тягача') },
  { key: 'grossLimit', quantity: 'mass', range: axleLimit, label: () => t('Допустимая полная масса тягача') },
  { key: 'combinationLimit', quantity: 'mass', range: axleLimit, label: () => t('Допустимая полная масса автопоезда') },
]

const KINDS: readonly { kind: AxleKind; label: () => string }[] = [
  { kind: 'semitrailer', label: () => t('Полуприцеп') },
  { kind: 'rigid', label: () => t('Грузовик') },
  { kind: 'trailer', label: () => t('Прицеп с двумя опорами') },
]

export function AxleSettings({ body, onChange }: { body: Equipment; onChange: (model: AxleModel | undefined) => void }) {
  const model = body.axles
  const unknown = t('Неизвестно')
  return (
    <ModelSection title={t('Модель осей и порожнего транспорта')} hasModel={model !== undefined}>
      <Toggle label={t('Рассчитывать осевые нагрузки')} checked={model !== undefined} onChange={(on) => onChange(on ? axles_switched_on(body) : undefined)} />
      {model && (
        <>
          <Field className="transport-field" label={t('Тип модели осей')}>
            <Select className="transport-select" value={model.kind} onChange={(e) => onChange(change_axle_kind(model, e.currentTarget.value as AxleKind))}>
              {KINDS.map(({ kind, label }) => (
                <option key={kind} value={kind}>
                  {label()}
                </option>
              ))}
            </Select>
          </Field>
          <p className="transport-note">
            {t('Начальные положения опор — иллюстративная геометрия, а не характеристики вашего транспорта. Проверьте их, массу и допустимые нагрузки по документам транспортного средства.')}
          </p>
          <p className="transport-note">
            {t('Координаты отсчитываются от передней стенки грузового пространства. Опоры и центр тяжести порожнего транспорта могут находиться перед ней: используйте отрицательную координату.')}
          </p>
          <div className="transport-grid">
            {BODY_FIELDS.map((f) => (
              <MeasureField
                key={f.key}
                label={f.label(model.kind)}
                quantity={f.quantity}
                value={model[f.key]}
                min={f.range.min}
                max={f.range.max}
                placeholder={unknown}
                onChange={(value) => onChange({ ...model, [f.key]: value })}
              />
            ))}
          </div>
          {model.kind === 'semitrailer' && (
            <Toggle label={t('Рассчитывать также нагрузки на оси тягача')} checked={model.tractor !== undefined} onChange={(on) => onChange(toggle_tractor(model, on))} />
          )}
          {model.tractor && (
            <>
              <p className="transport-note">
                {t('Положение седельно-сцепного устройства отсчитывается от передней оси тягача. Нагрузки на оси без груза включают собственную массу тягача, но не массу полуприцепа.')}
              </p>
              <div className="transport-grid">
                {TRACTOR_FIELDS.map((f) => (
                  <MeasureField
                    key={f.key}
                    label={f.label()}
                    quantity={f.quantity}
                    value={model.tractor![f.key]}
                    min={f.range.min}
                    max={f.range.max}
                    placeholder={unknown}
                    onChange={(value) => onChange({ ...model, tractor: { ...model.tractor!, [f.key]: value } })}
                  />
                ))}
              </div>
            </>
          )}
          <p className="transport-note">
            {t('Пустое поле означает «неизвестно». Неизвестные массы не заменяются нулём. Нормативные пределы не назначаются автоматически.')}
          </p>
        </>
      )}
    </ModelSection>
  )
}
