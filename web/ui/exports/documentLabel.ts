// The document languages of a project: the label the result card shows, and the change a choice makes.
import { LANGUAGES, type LanguageCode } from '../../engine/i18n/languages'
import type { Project } from '../../engine/core/model'
import { document_language, secondary_document_language } from '../../engine/core/records'

function language_name(code: LanguageCode): string {
  return LANGUAGES.find((language) => language.code === code)?.nativeName ?? code
}

/** "Deutsch + Polski": the document language and, when set and different, the second one. */
export function document_label(project: Project, uiLanguage: LanguageCode): string {
  const primary = document_language(project, uiLanguage)
  const second = secondary_document_language(project, primary)
  return second ? `${language_name(primary)} + ${language_name(second)}` : language_name(primary)
}

export type DocumentLanguageField = 'primary' | 'secondary'

/**
 * The change a document-language choice makes to the project, or null when there is nothing to save:
 * an unsupported value, or the value already stored. The empty choice removes the field; a key set to
 * undefined in the patch means "remove" (it is not written to the stored workspace).
 */
export function document_language_patch(
  project: Project,
  which: DocumentLanguageField,
  value: string,
  supported: readonly string[],
  now: Date = new Date(),
): Partial<Project> | null {
  const key = which === 'primary' ? 'documentLanguage' : 'documentSecondaryLanguage'
  if (value !== '' && !supported.includes(value)) return null
  const next = value === '' ? undefined : (value as LanguageCode)
  if (project[key] === next) return null
  return { [key]: next, updatedAt: now.toISOString() }
}
