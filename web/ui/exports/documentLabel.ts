// The document languages of a project as the result card names them.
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
