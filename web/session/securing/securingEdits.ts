// The checks tab's two records saved into the project: the securing reference cases and the external unit
// codes. A save counts only for the present its panel captured when it opened (the project, the epoch and
// the state key); every refusal leaves workspace and undo stack unchanged.

import { identifier_messages, type ExternalIdentifierBindings } from '../../engine/core/identifiers'
import { msg } from '../../engine/i18n/messages'
import type { Plan, Project } from '../../engine/core/model'
import { format_rfc3339_utc } from '../../engine/core/rfc3339'
import { securing_messages, type SecuringCases } from '../../engine/core/securingRecord'
import { verify_plan } from '../../engine/core/verify'
import { REASON_SECURING_CASES, REASON_UNIT_CODES } from '../../engine/workspace/changeReasons'
import { dialogue_state_key } from '../../engine/workspace/dialogueStateKey'
import { history_state_key } from '../../engine/workspace/history'
import { present, type ChangeHost } from '../shared/changeHost'
import { undo_entry } from '../shared/undoStack'

export const SECURING_SAVED = msg('Обновлены случаи справочного расчёта крепления')
export const UNIT_CODES_SAVED = msg('Обновлены внешние коды грузовых мест')

/** What the two panels' saves need of the store beside the change pipeline. */
export interface SecuringHost extends ChangeHost {
  /** Wall clock in milliseconds, for `updatedAt`. */
  now(): number
}

/** What a checks-tab panel captured when its dialog opened. */
export interface PanelCapture {
  expectedKey: string
  projectId: string
  epoch: number
}

/** The key a securing or unit-codes panel remembers: of the project and its stored plan, or of the project alone. */
export function panel_state_key(project: Project, plan: Plan | undefined): string {
  return plan !== undefined ? dialogue_state_key(project, plan) : history_state_key(project)
}

type PanelRecord = { kind: 'securing'; record: SecuringCases } | { kind: 'unitIdentifiers'; record: ExternalIdentifierBindings }

async function savePanelRecord(host: SecuringHost, change: PanelRecord, capture: PanelCapture): Promise<boolean> {
  const now = present(host)
  if (!host.can_edit() || host.workspaceEpoch() !== capture.epoch || !now || now.project.id !== capture.projectId) return false
  if (panel_state_key(now.project, now.plan) !== capture.expectedKey) return false
  const issues = change.kind === 'securing' ? securing_messages(change.record) : identifier_messages(change.record)
  if (issues.length > 0) return false
  const next: Project = { ...now.project, [change.kind]: change.record, updatedAt: format_rfc3339_utc(host.now()) }
  const plan = now.plan !== undefined && verify_plan(next, now.plan) ? now.plan : undefined
  const reason = change.kind === 'securing' ? REASON_SECURING_CASES : REASON_UNIT_CODES
  if (!(await host.commit_change(next, plan, reason))) return false
  host.push_undo(undo_entry(now.project, now.plan))
  host.notify(change.kind === 'securing' ? SECURING_SAVED : UNIT_CODES_SAVED)
  return true
}

export function save_securing_cases(host: SecuringHost, record: SecuringCases, capture: PanelCapture): Promise<boolean> {
  return savePanelRecord(host, { kind: 'securing', record }, capture)
}

export function save_unit_identifiers(host: SecuringHost, record: ExternalIdentifierBindings, capture: PanelCapture): Promise<boolean> {
  return savePanelRecord(host, { kind: 'unitIdentifiers', record }, capture)
}

/** The two saves over the store's port. */
export function create_securing(host: SecuringHost) {
  return {
    save_securing_cases: (record: SecuringCases, capture: PanelCapture) => save_securing_cases(host, record, capture),
    save_unit_identifiers: (record: ExternalIdentifierBindings, capture: PanelCapture) => save_unit_identifiers(host, record, capture),
  }
}
