// The container-balance profile of the edited body: the built-in reference for sea containers or the user's own limits.
import { BALANCE_TEXTS } from '../../engine/core/analysisTexts'
import { is_sea_container } from '../../engine/core/catalogue'
import type { BalanceLimits, BalanceProfileKind, ContainerBalanceProfile } from '../../engine/core/balanceProfile'
import type { Equipment } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { FIELD_RANGES, PERCENT_RANGES, balance_switched_on, switch_balance_profile } from './equipmentDraft'
import { MeasureField, ModelSection, PlainField, Toggle } from './fields'
import { Field } from '../kit/Field'
import { Select } from '../kit/Select'

const LIMIT_ROWS: readonly { key: keyof BalanceLimits; label: string }[] = [
  { key: 'longitudinalOffsetPercent', label: BALANCE_TEXTS.rows.longitudinal },
  { key: 'transverseOffsetPercent', label: BALANCE_TEXTS.rows.transverse },
  { key: 'verticalCenterPercent', label: BALANCE_TEXTS.rows.vertical },
  { key: 'halfMassPercent', label: BALANCE_TEXTS.rows['half-mass'] },
]

export function BalanceSettings({ body, onChange }: { body: Equipment; onChange: (profile: ContainerBalanceProfile | undefined) => void }) {
  const profile = body.containerBalance
  const sea = is_sea_container(body)
  return (
    <ModelSection title={t('Профиль балансировки контейнера')} hasModel={profile !== undefined}>
      <Toggle label={t('Проверять балансировку по профилю')} checked={profile !== undefined} onChange={(on) => onChange(on ? balance_switched_on(body) : undefined)} />
      {profile && (
        <>
          <Field className="transport-field" label={t('Профиль балансировки контейнера')}>
            <Select
              className="transport-select"
              value={profile.profile}
              onChange={(e) => onChange(switch_balance_profile(profile, e.currentTarget.value as BalanceProfileKind))}
            >
              <option value="ctu-2014" disabled={!sea}>
                {t('Справочный профиль CTU 2014')}
              </option>
              <option value="custom">{t('Собственные пределы')}</option>
            </Select>
          </Field>
          {profile.profile === 'ctu-2014' ? (
            <>
              <p className="transport-note">{t(BALANCE_TEXTS.notes.ctuReference)}</p>
              <p className="transport-note">{t('Профиль относится к грузу в контейнере, поднимаемом горизонтально. Пределы по Y и Z не назначаются автоматически.')}</p>
            </>
          ) : (
            <>
              <Field className="transport-field" label={t('Источник собственных пределов')}>
                <input
                  className="transport-input transport-input--wide"
                  type="text"
                  maxLength={FIELD_RANGES.referenceLength}
                  value={profile.reference}
                  onChange={(e) => onChange({ ...profile, reference: e.currentTarget.value })}
                />
              </Field>
              <p className="transport-note">
                {t('Укажите документ оператора или внутренний источник. Без источника соответствие пределам не подтверждено.')}
              </p>
              <div className="transport-grid">
                {LIMIT_ROWS.map(({ key, label }) => (
                  <PlainField
                    key={key}
                    label={t(label)}
                    unit="%"
                    value={profile.limits[key]}
                    min={PERCENT_RANGES[key].min}
                    max={PERCENT_RANGES[key].max}
                    placeholder={t('Предел не задан')}
                    onChange={(value) => onChange({ ...profile, limits: { ...profile.limits, [key]: value } })}
                  />
                ))}
              </div>
            </>
          )}
          <h4 className="transport-subtitle">{t('Тара для общего центра тяжести')}</h4>
          <p className="transport-note">{t('Введите измеренную массу и центр тяжести порожнего контейнера. Данные модели осей сюда не переносятся.')}</p>
          <p className="transport-note">{t(BALANCE_TEXTS.notes.axes)}</p>
          <div className="transport-grid">
            <MeasureField
              label={t('Масса порожнего контейнера')}
              quantity="mass"
              value={profile.tareWeight}
              min={FIELD_RANGES.tareMass.min}
              max={FIELD_RANGES.tareMass.max}
              step={1}
              onChange={(tareWeight) => onChange({ ...profile, tareWeight })}
            />
            {(['x', 'y', 'z'] as const).map((axis, i) => (
              <MeasureField
                key={axis}
                label={[t('ЦТ порожнего контейнера: X'), t('ЦТ порожнего контейнера: Y'), t('ЦТ порожнего контейнера: Z')][i]!}
                quantity="length"
                value={profile.tareCenter[axis]}
                min={0}
                max={[body.length, body.width, body.height][i]}
                step={1}
                placeholder={t('Неизвестно')}
                onChange={(value) => onChange({ ...profile, tareCenter: { ...profile.tareCenter, [axis]: value } })}
              />
            ))}
          </div>
        </>
      )}
    </ModelSection>
  )
}
