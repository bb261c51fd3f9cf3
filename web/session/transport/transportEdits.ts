// The transport form's edit: a new body or set of containers for the active project. A change of the axle
// or balance model alone cannot move cargo, so the accepted plan stays; any other change drops it, and the
// user may ask for a recalculation at once. Refusals leave workspace and undo stack unchanged.
import { plan_fingerprint } from '../../engine/core/fingerprint'
import { msg } from '../../engine/i18n/messages'
import type { Equipment, Plan, Project } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import { format_rfc3339_utc } from '../../engine/core/rfc3339'
import { validate_project } from '../../engine/core/validate'
import { verify_plan } from '../../engine/core/verify'
import { REASON_AXLE_SETTINGS } from '../../engine/workspace/changeReasons'
import type { ChangeHost } from '../shared/changeHost'
import { undo_entry } from '../shared/undoStack'

export const AXLE_SETTINGS_KEPT = msg('Параметры осей обновлены. Принятая раскладка сохранена.')
export const TRANSPORT_RECALCULATING = msg('Транспорт обновлён. Пересчитываем и перераспределяем груз.')
export const TRANSPORT_UPDATED = msg('Параметры транспорта обновлены. Пересчитайте загрузку.')

/** What the transport form's edit needs of the store beside the change pipeline. */
export interface TransportHost extends ChangeHost {
  /** Commits the patched active project without a plan, with its own undo step; every run ends. */
  edit_project(patch: Partial<Project>): Promise<boolean>
  /** The runs a transport change stops, or restarts when the user asked for a recalculation. */
  stop_runs(): void
  calculate_plan(project: Project): void
  /** Index of the container the plan view shows. */
  shown_container(): number
  show_container(index: number): void
  /** Wall clock in milliseconds, for `updatedAt`. */
  now(): number
}

/** The project's bodies as the packer sees them: one entry per container, no axle or balance model. */
function packingBodies(project: Project): Project {
  const strip = (body: Equipment): Equipment => {
    const { axles: _axles, containerBalance: _balance, ...rest } = body
    return rest
  }
  const containers: Equipment[] = []
  for (let i = 0; i < project.equipment.count; i++) containers.push({ ...strip(container_body(project, i)), count: 1 })
  return { ...project, equipment: strip(project.equipment), containers }
}

/**
 * The stored plan carried over to a project whose transport changed only in its axle and balance models,
 * or nothing when the change can move cargo (or either side does not check out).
 */
export function keep_plan_for_body_change(before: Project, after: Project, plan: Plan | undefined): Plan | undefined {
  if (plan === undefined || !verify_plan(before, plan) || validate_project(after).length > 0) return undefined
  if (plan_fingerprint(packingBodies(before)) !== plan_fingerprint(packingBodies(after))) return undefined
  const kept = { ...plan, fingerprint: plan_fingerprint(after) }
  return verify_plan(after, kept) ? kept : undefined
}

/** The transport form: keeps the plan when only axle or balance models changed, else drops it. */
export async function save_equipment(host: TransportHost, equipment: Equipment, containers: Equipment[] | undefined, recalculate: boolean): Promise<boolean> {
  const project = host.activeProject()
  if (!project) return false
  const plan = host.workspace().plans[project.id]
  const next: Project = { ...project, equipment, updatedAt: format_rfc3339_utc(host.now()) }
  if (containers !== undefined) next.containers = containers
  else delete next.containers
  const messages = validate_project(next)
  if (messages.length > 0) {
    host.notify(messages[0]!)
    return false
  }
  const limitShown = () => {
    const last = Math.max(0, equipment.count - 1)
    if (host.shown_container() > last) host.show_container(last)
  }
  const kept = keep_plan_for_body_change(project, next, plan)
  if (kept !== undefined && !recalculate) {
    if (!(await host.commit_change(next, kept, REASON_AXLE_SETTINGS))) return false
    host.push_undo(undo_entry(project, plan))
    host.stop_runs()
    limitShown()
    host.notify(AXLE_SETTINGS_KEPT)
    return true
  }
  // The store's edit_project leaves out a patch member whose value is undefined.
  if (!(await host.edit_project({ equipment, containers }))) return false
  limitShown()
  const edited = host.activeProject()
  if (recalculate && edited) host.calculate_plan(edited)
  host.notify(recalculate ? TRANSPORT_RECALCULATING : TRANSPORT_UPDATED)
  return true
}

/** The transport form's edit over the store's port. */
export function create_transport(host: TransportHost) {
  return {
    save_equipment: (equipment: Equipment, containers: Equipment[] | undefined, recalculate: boolean) => save_equipment(host, equipment, containers, recalculate),
  }
}
