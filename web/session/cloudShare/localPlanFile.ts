// Reads the project and current plan to publish from a file on this device: a project export, or a
// workspace file whose active project (or its first) is taken. A protected workspace file is opened with a
// password the user gives here; it is used only to decrypt on this device and is never sent anywhere.
import { plan_is_current, type Plan, type Project } from '../../engine/core'
import { json_nesting_exceeds } from '../../engine/core/jsonNesting'
import { isPlainObject } from '../../engine/core/textRules'
import { msg } from '../../engine/i18n/messages'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { import_project_json, PROJECT_DATA_CORRUPTED, PROJECT_FILE_TOO_LARGE, PROJECT_IMPORT_FAILED, type ProjectFileSource } from '../../engine/io/projectFile'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import { ShareError } from './sharePasswordProof'

export const INVALID_PROJECT_JSON = msg('Неверный JSON проекта.')
export const FILE_WITHOUT_PLAN = msg('В файле нет текущего плана. Откройте проект в приложении, рассчитайте план загрузки и снова сохраните JSON.')

export type LocalPlanFile = { kind: 'plan'; project: Project; plan: Plan } | { kind: 'password' } | { kind: 'dismissed' }

export interface LocalPlanFileDeps {
  codec: Pick<WorkspaceCodec, 'decode' | 'probe'>
  randomUUID(): string
  now(): number
}

/** The file's project with its current plan; 'password' when a protected file needs one (none was given). */
export async function read_local_plan_file(file: ProjectFileSource, password: string | undefined, deps: LocalPlanFileDeps): Promise<LocalPlanFile> {
  // The size is known before a byte is read: an oversized file is never loaded into the page.
  if (file.size > SharedLimits.projectJsonBytes) throw new ShareError(PROJECT_FILE_TOO_LARGE)
  try {
    let text: string
    try {
      text = await file.text()
    } catch {
      // A file the web view cannot read (a FIFO, a link to a device) fails like any other import.
      throw new ShareError(PROJECT_IMPORT_FAILED)
    }
    if (json_nesting_exceeds(text)) throw new ShareError(PROJECT_DATA_CORRUPTED)
    let value: unknown
    try {
      value = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text)
    } catch {
      throw new ShareError(INVALID_PROJECT_JSON)
    }
    if (isPlainObject(value) && Object.hasOwn(value, 'project')) {
      const content = await import_project_json({ size: file.size, text: async () => text }, deps)
      return currentPlan(content.project, content.plan)
    }
    if (deps.codec.probe(text).encrypted && password === undefined) return { kind: 'password' }
    const decoded = await deps.codec.decode(text, password)
    // Publishing takes only the plan: a key that came with the file is never kept by this read.
    await decoded.staged?.abort()
    const { projects, activeId, plans } = decoded.snapshot.workspace
    const project = projects.find((p) => p.id === activeId) ?? projects[0]
    if (!project) throw new ShareError(FILE_WITHOUT_PLAN)
    return currentPlan(project, plans[project.id])
  } catch (error) {
    if (error instanceof ShareError) throw error
    const { name, message } = error instanceof Error ? error : { name: '', message: '' }
    // The desktop's key choice was dismissed: nothing is read and nothing is said.
    if (name === 'AbortError') return { kind: 'dismissed' }
    // The readers' own refusals (damaged file, wrong password, a project that fails its checks) are shown as they are.
    if (name === 'PlannerError' || name === 'WorkspaceError' || name === 'DesktopCodecError') throw new ShareError(message)
    throw error
  }
}

function currentPlan(project: Project, plan: Plan | undefined): LocalPlanFile {
  if (!plan_is_current(project, plan)) throw new ShareError(FILE_WITHOUT_PLAN)
  return { kind: 'plan', project, plan }
}
