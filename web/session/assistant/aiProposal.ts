// Accepting the assistant's candidate: only over the very project and plan it was prepared on, committed as
// one history entry and one undo step. A refusal leaves the workspace, the history and the undo stack as
// they were.

import { msg } from '../../engine/i18n/messages'
import type { Plan, Project } from '../../engine/core/model'
import { format_rfc3339_utc } from '../../engine/core/rfc3339'
import { REASON_AI_ACCEPTED } from '../../engine/workspace/changeReasons'
import { dialogue_state_key } from '../../engine/workspace/dialogueStateKey'
import { refused_while_saving } from '../recovery/recoveryController'
import type { ChangeHost } from '../shared/changeHost'
import { undo_entry } from '../shared/undoStack'

export const AI_PLAN_CHANGED = msg('Текущий план изменился. Отправьте уточнение, чтобы учесть новые правки.')
export const AI_CHANGES_SAVED = msg('Изменения личного AI сохранены в истории.')
export const AI_SAVE_FAILED = msg('Не удалось сохранить предложение. Текущий план сохранён.')

export interface AiCandidate {
  project: Project
  plan: Plan
}

/** What accepting a proposal needs of the store beside the change pipeline. */
export interface ProposalHost extends ChangeHost {
  /** An accepted proposal ends every run, closes the fleet selection and clears the unit selection. */
  stop_runs(): void
  close_fleet_dialog(): void
  select_unit(unitId: string | null): void
  /** Wall clock in milliseconds, for `updatedAt`. */
  now(): number
}

/** Commits the candidate when the active project and plan still have the draft's base key; the undo step names the turn. */
export async function accept_ai_proposal(host: ProposalHost, candidate: AiCandidate, baseStateKey: string, turnId: string): Promise<boolean> {
  const project = host.activeProject()
  const plan = project ? host.workspace().plans[project.id] : undefined
  if (!project || project.id !== candidate.project.id || dialogue_state_key(project, plan) !== baseStateKey) {
    host.notify(AI_PLAN_CHANGED)
    return false
  }
  if (refused_while_saving(host)) return false
  const next: Project = { ...structuredClone(candidate.project), updatedAt: format_rfc3339_utc(host.now()) }
  if (!(await host.commit_change(next, structuredClone(candidate.plan), REASON_AI_ACCEPTED))) {
    host.notify(AI_SAVE_FAILED)
    return false
  }
  host.stop_runs()
  host.push_undo({ ...undo_entry(project, plan), aiTurnId: turnId })
  host.close_fleet_dialog()
  host.select_unit(null)
  host.notify(AI_CHANGES_SAVED)
  return true
}
