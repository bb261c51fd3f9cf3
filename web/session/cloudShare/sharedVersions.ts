// Opening a shared plan version in the planner. A link opened before updates the local project it was
// linked to; otherwise the version becomes a new project, and the link remembers which one.
import { new_id, plan_fingerprint, verify_plan, type Plan, type Project } from '../../engine/core'
import { append_history, shared_version_reason, type Workspace } from '../../engine/workspace'

export const SHARED_LINKS_KEY = 'vessora.shared-links.v1'

/** What opening a shared version needs of the store. */
export interface SharedVersionsHost {
  /** The last adopted workspace (the synchronous mirror). */
  workspace(): Workspace
  /** Where the links to local projects are kept; none where the page has no storage. */
  storage: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null
  now(): number
  /** Stores a workspace as a whole; resolves true once it is adopted. */
  persist_workspace(workspace: Workspace): Promise<boolean>
  /** The version's layout fails its check: the pipeline's own refusal is shown. */
  refuse_layout(): void
  /** The opened version starts a fresh undo stack. */
  clear_undo(): void
}

function readLinks(core: SharedVersionsHost): Record<string, string> {
  try {
    const value: unknown = JSON.parse(core.storage?.getItem(SHARED_LINKS_KEY) ?? '{}')
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return {}
    return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string'))
  } catch {
    return {}
  }
}

function writeLinks(core: SharedVersionsHost, links: Record<string, string>): void {
  try {
    core.storage?.setItem(SHARED_LINKS_KEY, JSON.stringify(links))
  } catch {
    // Only the link to the local project is lost: opening the version again adds a new project.
  }
}

export function createSharedVersions(core: SharedVersionsHost) {
  /** Opens version `number` of the shared link `linkId`; false when nothing was committed. */
  async function open_shared_version(linkId: string, number: number, shared: { project: Project; plan: Plan }): Promise<boolean> {
    const workspace = core.workspace()
    const links = readLinks(core)
    const linked = workspace.projects.find((p) => p.id === links[linkId])
    const project: Project = { ...shared.project, id: linked?.id ?? new_id() }
    const plan: Plan = { ...shared.plan, fingerprint: plan_fingerprint(project) }
    if (!verify_plan(project, plan)) {
      core.refuse_layout()
      return false
    }
    const previous = linked ? { project: linked, plan: workspace.plans[linked.id] } : { project, plan: undefined }
    const history = append_history(workspace.histories?.[project.id], previous, { project, plan }, shared_version_reason(number), undefined, core.now())
    const projects = linked ? workspace.projects.map((p) => (p.id === project.id ? project : p)) : [...workspace.projects, project]
    const committed = await core.persist_workspace({
      ...workspace,
      projects,
      plans: { ...workspace.plans, [project.id]: plan },
      histories: { ...workspace.histories, [project.id]: history },
      activeId: project.id,
    })
    if (!committed) return false
    writeLinks(core, { ...links, [linkId]: project.id })
    core.clear_undo()
    return true
  }

  /** A restored workspace has other projects: links to the old ones would point nowhere. */
  function forget_shared_links(): void {
    writeLinks(core, {})
  }

  return { open_shared_version, forget_shared_links }
}
