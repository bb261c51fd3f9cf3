// The change a document-language choice makes to the active project.
import type { Project } from '../../engine/core/model'
import type { LanguageCode } from '../../engine/i18n/languages'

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
