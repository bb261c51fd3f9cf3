// Project files: one loading job with its plan and layout history, carried between workspaces as JSON. The
// export writes only a plan that still passes its checks; the import checks everything before anything is
// added, and gives the project a new id so that importing a file twice gives two projects.
import { fingerprint_matches, format_rfc3339_utc, PlannerError, refresh_stored_plan, validate_project, verify_plan, type Plan, type Project } from '../core'
import { json_nesting_exceeds } from '../core/jsonNesting'
import { isPlainObject } from '../core/textRules'
import { msg } from '../i18n/messages'
import { SharedLimits } from '../limits/sharedLimits'
import { load_history, type LayoutHistory } from '../workspace/history'
import { clean_history_names, clean_plan_for, clean_project_names } from '../workspace/storedNames'
import { LayoutHistorySchema, PlanSchema, ProjectSchema } from '../workspace/snapshotSchema'

export const PROJECT_FILE_TOO_LARGE = msg('Файл проекта с историей должен быть меньше 25 МБ')
export const PROJECT_FILE_EXPECTED = msg('Ожидается файл проекта Stowra (версия 1)')
export const PROJECT_DATA_CORRUPTED = msg('Данные проекта повреждены')
export const PROJECT_IMPORT_FAILED = msg('Ошибка импорта')
export const SAVED_LAYOUT_VIOLATES = msg('Сохранённая раскладка нарушает границы, опору, количество мест или порядок загрузки')

export interface ProjectFileContent {
  project: Project
  plan?: Plan
  history?: LayoutHistory
}

export interface ProjectFileSource {
  readonly size: number
  text(): Promise<string>
}

export function project_file_name(project: Pick<Project, 'reference'>): string {
  return `${project.reference || 'Stowra'}-project.json`
}

/** The file's text; throws "Layout history corrupted" for a damaged history, and then nothing is exported. */
export function project_file_text(project: Project, plan?: Plan | null, history?: LayoutHistory | null): string {
  const file: { schemaVersion: 1; project: Project; plan?: Plan; history?: LayoutHistory } = { schemaVersion: 1, project }
  // A plan made for other inputs, or one that no longer fits, is left out rather than carried as if current.
  if (plan && fingerprint_matches(project, plan.fingerprint) && verify_plan(project, plan)) file.plan = refresh_stored_plan(project, plan)
  if (history) file.history = load_history(history)
  return JSON.stringify(file, null, 2)
}

export function project_file_blob(project: Project, plan?: Plan | null, history?: LayoutHistory | null): Blob {
  return new Blob([project_file_text(project, plan, history)], { type: 'application/json' })
}

export interface ImportDeps {
  randomUUID(): string
  now(): number
}

function refuse(message: string): never {
  throw new PlannerError(message)
}

export async function import_project_json(file: ProjectFileSource, deps: ImportDeps): Promise<ProjectFileContent> {
  if (file.size > SharedLimits.projectJsonBytes) refuse(PROJECT_FILE_TOO_LARGE)
  let text: string
  try {
    text = await file.text()
  } catch {
    // A file the web view cannot read (a FIFO, a link to a device) fails in the engine's own words.
    refuse(PROJECT_IMPORT_FAILED)
  }
  if (json_nesting_exceeds(text)) refuse(PROJECT_DATA_CORRUPTED)
  const read: unknown = JSON.parse(text)
  if (!isPlainObject(read) || read.schemaVersion !== 1 || !Object.hasOwn(read, 'project')) refuse(PROJECT_FILE_EXPECTED)
  const value: Record<string, unknown> = { ...read, project: clean_project_names(read.project) }
  if (Object.hasOwn(read, 'plan')) value.plan = clean_plan_for(read.project, value.project, read.plan)
  if (Object.hasOwn(read, 'history')) value.history = clean_history_names(read.history)
  const project = value.project
  if (!isPlainObject(project) || !['name', 'reference', 'origin', 'destination'].every((key) => typeof project[key] === 'string')) refuse(PROJECT_DATA_CORRUPTED)
  const problems = validate_project(project)
  if (problems.length > 0) refuse(problems.slice(0, 4).join('\n'))
  // The workspace keeps only records of the stored form: a key it does not know (a prototype name
  // included) would pass the checks above and then be refused by the next save of the whole
  // workspace, so it is refused here, before anything is added.
  if (!ProjectSchema.safeParse(project).success) refuse(PROJECT_DATA_CORRUPTED)
  if (Object.hasOwn(value, 'plan') && !PlanSchema.safeParse(value.plan).success) refuse(PROJECT_DATA_CORRUPTED)
  if (Object.hasOwn(value, 'history') && !LayoutHistorySchema.safeParse(value.history).success) refuse(PROJECT_DATA_CORRUPTED)
  const checked = project as unknown as Project
  const hasPlan = Object.hasOwn(value, 'plan')
  if (hasPlan && !verify_plan(checked, value.plan)) refuse(SAVED_LAYOUT_VIOLATES)
  const id = deps.randomUUID()
  const imported: Project = { ...checked, id, updatedAt: format_rfc3339_utc(deps.now()) }
  const result: ProjectFileContent = { project: imported }
  if (hasPlan) result.plan = refresh_stored_plan(imported, value.plan as Plan)
  if (Object.hasOwn(value, 'history')) {
    const history = load_history(structuredClone(value.history))
    result.history = { ...history, entries: history.entries.map((entry) => ({ ...entry, project: { ...entry.project, id } })) }
  }
  return result
}
