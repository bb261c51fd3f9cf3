// The securing case's reference profile: the choice of profile and, once chosen, its source and the
// coefficients it assumes.
import { SECURING_TEXTS } from '../../engine/core/analysisTexts'
import { IRU_2014_PROFILE, type SecuringCase } from '../../engine/core/securingRecord'
import { t } from '../../engine/i18n'
import { Field } from '../kit/Field'
import { Select } from '../kit/Select'

type Profile = SecuringCase['profile']

export function SecuringProfile({ profile, disabled, onChange }: { profile: Profile; disabled: boolean; onChange: (profile: Profile) => void }) {
  return (
    <>
      <Field label={t('Справочный профиль крепления')}>
        <Select value={profile ?? ''} disabled={disabled} onChange={(e) => onChange(e.target.value === IRU_2014_PROFILE.id ? IRU_2014_PROFILE.id : null)}>
          <option value="">—</option>
          <option value={IRU_2014_PROFILE.id}>{t(SECURING_TEXTS.profile)}</option>
        </Select>
      </Field>
      {profile && (
        <div className="securing-profile">
          <a className="checks-link" href={IRU_2014_PROFILE.sourceUrl} target="_blank" rel="noreferrer">
            {IRU_2014_PROFILE.reference}
          </a>
          <p className="securing-line">
            {t('Коэффициенты справочного профиля: вертикальный {p0}; g = {p1} м/с².', { p0: IRU_2014_PROFILE.verticalCoefficient, p1: IRU_2014_PROFILE.gravity })}
          </p>
          <ul className="checks-notes">
            {IRU_2014_PROFILE.directions.map((d) => (
              <li key={d.key}>
                {t(SECURING_TEXTS.directions[d.key])}: {t('Ускорение {p0} g; коэффициент запаса {p1}.', { p0: d.coefficient, p1: d.safetyFactor })}
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  )
}
