// The interface language choice: every supported language by its name, a spinner while the
// dictionary loads, and an alert when it could not be loaded.
import { useState } from 'react'
import { t, type Language, type LanguageCode } from '../../engine/i18n'
import { Select } from '../kit/Select'

export interface LanguageSwitcherProps {
  current: LanguageCode
  languages: readonly Language[]
  /** Resolves when the language is in use; rejects when its dictionary could not be loaded. */
  onChange: (code: LanguageCode) => Promise<unknown>
}

export function LanguageSwitcher({ current, languages, onChange }: LanguageSwitcherProps) {
  const [switching, setSwitching] = useState(false)
  const [failed, setFailed] = useState(false)
  return (
    <div className="language">
      <label className="language__label">
        <span className="language__caption" aria-hidden="true">
          {t('Язык /')}{' '}
          {'语言'}
        </span>
        <Select
          className="language__select"
          aria-label={t('Язык интерфейса')}
          value={current}
          disabled={switching}
          onChange={(event) => {
            const code = event.target.value as LanguageCode
            setSwitching(true)
            setFailed(false)
            onChange(code)
              .catch(() => setFailed(true))
              .finally(() => setSwitching(false))
          }}
        >
          {languages.map((language) => (
            <option key={language.code} value={language.code}>
              {language.nativeName}
            </option>
          ))}
        </Select>
      </label>
      {switching ? <span className="spinner" role="status" aria-label={t('Загрузка…')} /> : null}
      {failed ? (
        <span className="language__error" role="alert">
          {t('Не удалось загрузить перевод. Попробуйте ещё раз.')}
        </span>
      ) : null}
    </div>
  )
}
