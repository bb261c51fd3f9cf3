// The document language and the second instruction language of the active project. The choice is
// handed up; the owner saves it through the store's `save_document_language`.
import { useId } from 'react'
import type { Project } from '../../engine/core/model'
import { t, type Language } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { DocumentLanguageField } from '../../session/exports/documentLanguages'
import { DOCUMENT } from './texts'
import { Field } from '../kit/Field'
import './exports.css'
import { Select } from '../kit/Select'

export interface DocumentLanguagesProps {
  project: Project
  /** The supported interface languages, in their order. */
  languages: readonly Language[]
  /** A language save runs or editing is not possible. */
  disabled: boolean
  /** The chosen value: a language code, or '' for the first option. */
  onChange: (which: DocumentLanguageField, value: string) => void
}

export function DocumentLanguages({ project, languages, disabled, onChange }: DocumentLanguagesProps) {
  useLanguage()
  const hintId = useId()
  const known = (code: string | undefined) => (code && languages.some((l) => l.code === code) ? code : '')
  const options = languages.map((language) => (
    <option key={language.code} value={language.code}>
      {language.nativeName}
    </option>
  ))
  return (
    <div className="document-languages">
      <Field label={t(DOCUMENT.language)} hint={t(DOCUMENT.languageHint)} noteId={hintId}>
        <Select
          value={known(project.documentLanguage)}
          disabled={disabled}
          aria-describedby={hintId}
          onChange={(event) => onChange('primary', event.target.value)}
        >
          <option value="">{t(DOCUMENT.sameAsInterface)}</option>
          {options}
        </Select>
      </Field>
      <Field label={t(DOCUMENT.secondary)}>
        <Select value={known(project.documentSecondaryLanguage)} disabled={disabled} onChange={(event) => onChange('secondary', event.target.value)}>
          <option value="">{t(DOCUMENT.noSecondary)}</option>
          {options}
        </Select>
      </Field>
    </div>
  )
}
