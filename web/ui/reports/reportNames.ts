// Names the reports print or save under: the project with its names on one line, the file name from
// the project's reference, the vehicle's display name in the document language and the local date.
import type { CargoRow, Equipment, Project } from '../../engine/core/model'
import { i18n, type LanguageCode } from '../../engine/i18n'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { display_name } from '../../engine/core/catalogue'
import { one_line } from './drawableText'

/** The record with its name on one line; the same record when the name had no line break. */
function named<T extends { name: string }>(record: T): T {
  const name = one_line(record.name)
  return name === record.name ? record : { ...record, name }
}

function printed_row(row: CargoRow): CargoRow {
  const pallet = row.pallet
  const items = pallet?.items.map((item) => {
    const cargo = named(item.cargo)
    return cargo === item.cargo ? item : { ...item, cargo }
  })
  const flat = named(row)
  return pallet && items && items.some((item, i) => item !== pallet.items[i]) ? { ...flat, pallet: { ...pallet, items } } : flat
}

/**
 * The project as its reports print it. A name pasted with a line break in it (a cargo name, the job's
 * name, a reference, a place, a vehicle, a securing case) would split its line of the report in two:
 * its breaks become spaces, as tabs do. Notes and the company's lines keep theirs.
 */
export function printed_project(project: Project): Project {
  const places = { name: project.name, reference: project.reference, origin: project.origin, destination: project.destination }
  const flatPlaces = Object.fromEntries(Object.entries(places).map(([key, value]) => [key, one_line(value)])) as typeof places
  const securing = project.securing
  return {
    ...project,
    ...flatPlaces,
    cargo: project.cargo.map(printed_row),
    equipment: named(project.equipment),
    ...(project.containers ? { containers: project.containers.map(named) } : {}),
    ...(securing ? { securing: { ...securing, cases: securing.cases.map(named) } } : {}),
  }
}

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
