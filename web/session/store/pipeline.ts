// The change pipeline: every project change is verified, recorded in the layout history and committed
// durably before the page adopts it; project edits also record an undo step.
import { format_rfc3339_utc, plan_fingerprint, refresh_securing_epoch, refresh_stored_plan, SAVED_LAYOUT_DAMAGED, verify_plan, type CargoRow, type Plan, type Project } from '../../engine/core'
import type { Workspace } from '../../engine/workspace'
import { plan_is_current } from '../../engine/core/fingerprint'
import { msg } from '../../engine/i18n/messages'
import { append_history, history_change_reason, REASON_REDO, REASON_UNDO } from '../../engine/workspace'
import { refused_while_saving, WORKSPACE_CHANGED } from '../recovery/recoveryController'
import { WorkspaceRecoveryConflict, WorkspaceRecoveryDiskFull } from '../recovery/recoveryProtocol'
import { activeOf } from '../shared/activeProject'
import type { CommitRequest, StorageError } from './plannerState'
import type { PlannerState } from './roomList'
import { prune_catalog_identity, prune_catalog_references, prune_identifier_bindings } from './pruning'
import type { StoreCore } from './storeCore'
import { after_redo, after_undo, push_undo, undo_entry, type UndoEntry } from '../shared/undoStack'
import { well_formed } from './wellFormed'
import { full_workspace_error } from './workspaceFull'

export const LAYOUT_REJECTED = msg('Изменение отклонено проверкой раскладки. Текущий план сохранён.')
export const ORIGINAL_STORAGE_DAMAGED = msg('Исходное хранилище повреждено. Сохраните JSON-копию перед восстановлением.')
export const CHANGED_IN_ANOTHER_TAB = msg('Изменение не применено: данные изменились в другой вкладке. Сохраните JSON-копию и перезагрузите страницу.')
export const HISTORY_NOT_SAVED = msg('Изменение не применено: не удалось сохранить историю. Скачайте JSON-копию истории и освободите место в браузере.')
export const CHANGE_DISK_FULL = msg('Изменение не применено: на диске не хватило места для копии восстановления.')
export const FREE_DISK_SPACE = msg('Освободите место на диске и повторите изменение.')

// A patch member set to undefined removes that member from the project (a body that no longer has
// per-container entries, say); the stored record never holds an undefined member.
function without_undefined<T extends object>(record: T): T {
  const entries = Object.entries(record).filter(([, value]) => value !== undefined)
  return entries.length === Object.keys(record).length ? record : (Object.fromEntries(entries) as T)
}

export function createCommitPipeline(core: StoreCore) {
  const { deps, state, update, mirror } = core

  function adopt(workspace: Workspace, patch: Partial<PlannerState> = {}): void {
    core.setMirror(workspace)
    update({ workspace, ...patch })
    core.controller.noteChange()
    // A fleet result shown for a workspace that is no longer there must close, as must the details of a gone pallet row.
    core.after_adopt()
  }

  async function persist_workspace(workspace: Workspace): Promise<boolean> {
    if (refused_while_saving(core)) return false
    update({ savingInProgress: true })
    const epoch = state().workspaceEpoch
    try {
      const pruned = prune_catalog_identity(workspace)
      if (state().initialStorageError) throw new Error(ORIGINAL_STORAGE_DAMAGED)
      await core.controller.commitWorkspace(pruned)
      if (state().workspaceEpoch !== epoch) throw new Error(WORKSPACE_CHANGED)
      adopt(pruned, { storageError: null, lastSavedAt: deps.now() })
      return true
    } catch (error) {
      // The size refusal and the full disk name their own way on: the history text's browser space and JSON copy
      // would send the user looking in vain.
      const storageError: StorageError =
        error instanceof WorkspaceRecoveryConflict
          ? { text: CHANGED_IN_ANOTHER_TAB }
          : error instanceof WorkspaceRecoveryDiskFull
            ? { text: CHANGE_DISK_FULL, detail: FREE_DISK_SPACE }
            : (full_workspace_error(error, mirror()) ?? { text: HISTORY_NOT_SAVED, detail: error instanceof Error ? error.message : String(error) })
      update({ storageError })
      return false
    } finally {
      update({ savingInProgress: false })
    }
  }

  async function commit_change(request: CommitRequest): Promise<boolean> {
    if (refused_while_saving(core)) return false
    let project = prune_catalog_references(request.project)
    const workspace = mirror()
    const stored = workspace.projects.find((p) => p.id === project.id)
    if (!stored) return false
    const storedPlan = workspace.plans[stored.id]
    let plan: Plan | undefined = request.plan
    if (plan !== undefined && !verify_plan(project, plan)) {
      core.notify(LAYOUT_REJECTED)
      return false
    }
    if (plan !== undefined && plan.fingerprint !== plan_fingerprint(project)) {
      try {
        plan = refresh_stored_plan(project, plan)
      } catch {
        core.notify(SAVED_LAYOUT_DAMAGED)
        return false
      }
    }
    project = prune_identifier_bindings(stored, project)
    project = refresh_securing_epoch(stored, storedPlan, project, plan)
    const plans = { ...workspace.plans }
    if (plan !== undefined) plans[project.id] = plan
    else delete plans[project.id]
    const histories = { ...workspace.histories }
    histories[project.id] = append_history(
      workspace.histories?.[project.id],
      { project: stored, plan: storedPlan },
      { project, plan },
      request.reason,
      request.restoredFrom,
      deps.now(),
    )
    let next: Workspace = { ...workspace, projects: workspace.projects.map((p) => (p.id === project.id ? project : p)), plans, histories }
    if (request.catalog) {
      next = { ...next, catalog: request.catalog.catalog }
      if (request.catalog.catalogIdentity !== undefined) next.catalogIdentity = request.catalog.catalogIdentity
      else delete next.catalogIdentity
    }
    return persist_workspace(next)
  }

  /**
   * Commits the active project with `patch` applied and records the undo step; `keep` decides which plan,
   * if any, goes along. False, with the wait notice when edits are held, when nothing was committed.
   */
  async function commit_patch(patch: Partial<Project>, keep: (project: Project, plan: Plan | undefined) => Plan | undefined, catalog?: CommitRequest['catalog']): Promise<boolean> {
    if (refused_while_saving(core)) return false
    const active = activeOf(mirror())
    const plan = mirror().plans[active.id]
    const entry = undo_entry(active, plan)
    if (catalog) {
      const known = new Set(mirror().catalog.map((row) => row.id))
      const added = catalog.catalog.filter((row) => !known.has(row.id))
      if (added.length > 0) entry.catalogRows = structuredClone(added)
    }
    const project: Project = without_undefined({ ...active, ...well_formed(patch), id: active.id, updatedAt: format_rfc3339_utc(deps.now()) })
    const request: CommitRequest = { project, reason: history_change_reason(active, project) }
    const kept = keep(project, plan)
    if (kept) request.plan = kept
    if (catalog) request.catalog = catalog
    if (!(await commit_change(request))) return false
    update({ undo: push_undo(state().undo, entry) })
    return true
  }

  async function edit_project(patch: Partial<Project>, catalog?: CommitRequest['catalog']): Promise<boolean> {
    if (!(await commit_patch(patch, () => undefined, catalog))) return false
    core.calculation().stop_runs()
    update({ view: { ...state().view, selection: null, playing: false, step: 'all' } })
    return true
  }

  /**
   * An edit of the project's identity alone (name, reference, route). None of them is a planning input,
   * so a plan that is current stays current and is kept; the edit is still history and an undo step.
   */
  async function edit_identity(patch: Partial<Project>): Promise<boolean> {
    return commit_patch(patch, (project, plan) => (plan && plan_is_current(project, plan) ? plan : undefined))
  }

  function currentEntryFor(projectId: string): UndoEntry | null {
    const project = mirror().projects.find((p) => p.id === projectId)
    return project ? undo_entry(project, mirror().plans[projectId]) : null
  }

  // The catalogue as it is, without the step's rows (going back) or with them (going forward); the
  // rest of the catalogue, changed since on its own page, stays as it is now.
  function catalogAcross(rows: readonly CargoRow[], back: boolean): NonNullable<CommitRequest['catalog']> {
    const { catalog, catalogIdentity } = mirror()
    const ids = new Set(rows.map((row) => row.id))
    const kept = catalog.filter((row) => !ids.has(row.id))
    return { catalog: back ? kept : [...kept, ...structuredClone(rows)], ...(catalogIdentity ? { catalogIdentity } : {}) }
  }

  async function step(entry: UndoEntry | undefined, reason: string, back: boolean, after: (current: UndoEntry) => void): Promise<void> {
    if (!entry) return
    const current = currentEntryFor(entry.project.id)
    if (!current) return
    const request: CommitRequest = { project: entry.project, reason }
    if (entry.plan) request.plan = entry.plan
    if (entry.catalogRows) {
      request.catalog = catalogAcross(entry.catalogRows, back)
      current.catalogRows = entry.catalogRows
    }
    if (entry.aiTurnId !== undefined) current.aiTurnId = entry.aiTurnId
    if (!(await commit_change(request))) return
    after(current)
    core.calculation().clear_results()
    core.after_step(entry, !back)
  }

  const undo = () => step(state().undo.past.at(-1), REASON_UNDO, true, (current) => update({ undo: after_undo(state().undo, current) }))
  const redo = () => step(state().undo.future[0], REASON_REDO, false, (current) => update({ undo: after_redo(state().undo, current) }))

  /** Stores a changed project record as it is: its plan kept, no history entry and no undo step. */
  function persist_project(project: Project): Promise<boolean> {
    return persist_workspace({ ...mirror(), projects: mirror().projects.map((p) => (p.id === project.id ? project : p)) })
  }

  /** Stores the workspace's cargo catalogue; a catalogue change is neither history nor an undo step. */
  function persist_catalog(catalog: Workspace['catalog']): Promise<boolean> {
    return persist_workspace({ ...mirror(), catalog })
  }

  return { persist_workspace, commit_change, edit_project, edit_identity, undo, redo, persist_project, persist_catalog }
}

export type CommitPipeline = ReturnType<typeof createCommitPipeline>
