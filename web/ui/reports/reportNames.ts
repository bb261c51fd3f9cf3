// Names the reports print or save under: the file name from the project's reference, the vehicle's
// display name in the document language and the local date.
import type { Equipment, Project } from '../../engine/core/model'
import { i18n, type LanguageCode } from '../../engine/i18n'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { display_name } from '../../engine/core/catalogue'

/**
 * The project's reference (or "Stowra") with the report's suffix. A reference may hold characters a
 * file name cannot (a "/" in "PO/2026"): those become "-", so the save dialog is offered a valid name.
 */
export function report_file_name(project: Pick<Project, 'reference'>, suffix: string): string {
  const base = project.reference.trim().replace(/[/\\\u0000-\u001f\u007f]/g, '-') || 'Stowra'
  const room = SharedLimits.fileNameMaxLength - suffix.length
  return `${base.slice(0, Math.max(1, room)).trim() || 'Stowra'}${suffix}`
}

export function equipment_name(body: Pick<Equipment, 'preset' | 'name'>, language: LanguageCode): string {
  return display_name(body, (text) => i18n.translate(language, text, {}))
}

export function local_date(date: Date, language: LanguageCode): string {
  return new Intl.DateTimeFormat(language, { dateStyle: 'long' }).format(date)
}

export function local_date_time(date: Date, language: LanguageCode): string {
  return new Intl.DateTimeFormat(language, { dateStyle: 'long', timeStyle: 'short' }).format(date)
}
