// The workspace snapshot: the self-contained record a workspace file and a recovery copy carry. It is
// checked strictly and then against the planner's own rules; stored fingerprints are recomputed, never
// trusted. Every refusal is one of two messages: "damaged" or "update the program".
import {
  format_rfc3339_utc,
  isLanguageCode,
  new_id,
  plan_fingerprint,
  validate_project,
  verify_plan,
  type CargoRow,
  type Plan,
  type Preferences,
  type Project,
} from '../core'
import type { Workspace } from './workspaceRecord'
import { isPlainObject } from '../core/textRules'
import { plan_quality } from '../solvers'
import { snapshot_json, snapshot_text } from './snapshotText'
import { dialogue_state_key } from './dialogueStateKey'
import { load_history, type LayoutHistory } from './history'
import { FILE_DAMAGED, VERSION_UNSUPPORTED, WorkspaceError } from './messages'
import { normalise_ai_conversations, redact_json, type PersonalAIConversations } from './personalAiConversations'
import { validate_ai_settings, type PersonalAISettings } from './personalAiSettings'
import { note_loaded_entry, PlanSchema, ProjectSchema, SNAPSHOT_FORMAT, WorkspaceSnapshotSchema } from './snapshotSchema'

export interface WorkspaceSnapshot {
  format: typeof SNAPSHOT_FORMAT
  schemaVersion: 1
  workspaceId: string
  createdAt: string
  updatedAt: string
  workspace: Workspace
  preferences: Preferences
  personalAI: { settings: PersonalAISettings; conversations: PersonalAIConversations }
}

export interface SnapshotIdentity {
  workspaceId?: string
  createdAt?: string
  updatedAt?: string
}

class Damaged extends Error {}
const damaged = (): never => {
  throw new Damaged()
}

const LANGUAGE_KEYS = new Set(['language', 'documentLanguage', 'documentSecondaryLanguage'])
const LANGUAGE_TAG = /^[A-Za-z]{2,3}(?:-[A-Za-z0-9]{2,8}){0,3}$/

function valueAt(root: unknown, path: readonly PropertyKey[]): unknown {
  let value = root
  for (const key of path) {
    if (value === null || typeof value !== 'object') return undefined
    value = (value as Record<PropertyKey, unknown>)[key]
  }
  return value
}

// A file from a newer program may name a language this one does not have; that asks for an update,
// not a repair. Anything else wrong beside it makes the file damaged.
function onlyUnknownLanguages(issues: readonly { code: string; path: readonly PropertyKey[] }[], input: unknown): boolean {
  return issues.every((issue) => {
    const key = issue.path[issue.path.length - 1]
    if (issue.code !== 'invalid_value' || typeof key !== 'string' || !LANGUAGE_KEYS.has(key)) return false
    const value = valueAt(input, issue.path)
    return typeof value === 'string' && LANGUAGE_TAG.test(value) && !isLanguageCode(value)
  })
}

function catalogueRowValid(row: CargoRow, updatedAt: string, equipment: Project['equipment']): boolean {
  const standAlone: Project = { id: 'catalog', name: 'Catalog', reference: '', origin: '', destination: '', updatedAt, cargo: [row], equipment, strategy: 'compact' }
  return validate_project(standAlone).length === 0
}

function checkedPlans(workspace: Workspace, projects: ReadonlyMap<string, Project>): Record<string, Plan> {
  const plans: Record<string, Plan> = {}
  for (const [id, stored] of Object.entries(workspace.plans)) {
    const project = projects.get(id) ?? damaged()
    const fingerprint = plan_fingerprint(project)
    // A plan that carries its project's fingerprint already stays the object it is, so its text is not written again.
    const plan = stored.fingerprint === fingerprint ? stored : { ...stored, fingerprint }
    if (!verify_plan(project, plan)) damaged()
    plans[id] = plan
  }
  return plans
}

function checkedHistories(histories: Record<string, unknown>, projects: ReadonlyMap<string, Project>): Record<string, LayoutHistory> {
  const result: Record<string, LayoutHistory> = {}
  for (const [id, stored] of Object.entries(histories)) {
    if (!projects.has(id)) damaged()
    const history = load_history(stored)
    const read = (stored as { entries: unknown[] }).entries
    history.entries.forEach((entry, i) => note_loaded_entry(entry, read[i]))
    const ids = new Set(history.entries.map((e) => e.id))
    for (const entry of history.entries) {
      if (entry.project.id !== id) damaged()
      if (entry.restoredFrom !== undefined && !ids.has(entry.restoredFrom)) damaged()
    }
    result[id] = history
  }
  return result
}

function checkedPersonalAI(value: { settings: unknown; conversations: unknown }, workspace: Workspace, projects: ReadonlyMap<string, Project>) {
  const settings = validate_ai_settings(value.settings)
  const conversations = normalise_ai_conversations(value.conversations, [...projects.keys()])
  for (const [projectId, conversation] of Object.entries(conversations.conversations)) {
    const draft = conversation.draft
    if (draft === null) continue
    if (!ProjectSchema.safeParse(draft.candidate.project).success || !PlanSchema.safeParse(draft.candidate.plan).success) damaged()
    const project = projects.get(projectId)!
    const plan = workspace.plans[projectId]
    if (plan !== undefined && dialogue_state_key(project, plan) === draft.baseStateKey) draft.candidate.before = plan_quality(project, plan)
  }
  return { settings, conversations }
}

function integrityChecked(snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
  const { workspace } = snapshot
  const projects = new Map<string, Project>()
  for (const project of workspace.projects) {
    if (projects.has(project.id)) damaged()
    projects.set(project.id, project)
  }
  if (!projects.has(workspace.activeId)) damaged()
  for (const project of workspace.projects) if (validate_project(project).length > 0) damaged()

  const rowIds = new Set<string>()
  const equipment = workspace.projects[0]!.equipment
  for (const row of workspace.catalog) {
    if (rowIds.has(row.id) || !catalogueRowValid(row, snapshot.updatedAt, equipment)) damaged()
    rowIds.add(row.id)
  }
  if (workspace.catalogIdentity !== undefined && !Object.keys(workspace.catalogIdentity).every((id) => rowIds.has(id))) damaged()

  const checked: Workspace = { ...workspace, plans: checkedPlans(workspace, projects) }
  if (workspace.histories !== undefined) checked.histories = checkedHistories(workspace.histories, projects)
  const personalAI = checkedPersonalAI(snapshot.personalAI, checked, projects)
  return { ...snapshot, workspace: checked, personalAI }
}

// Snapshots this module returned as validated. Snapshots are never changed once made, so one handed back (the
// codec validates what it encodes, the controller what it builds) is returned as it is: a commit validates
// its snapshot once, not once per step.
const validated = new WeakSet<object>()

function remember(snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
  validated.add(snapshot)
  return snapshot
}

/** The normalised snapshot, or a failure with the damaged or the version message. */
export function validate_snapshot(value: unknown): WorkspaceSnapshot {
  if (isPlainObject(value) && validated.has(value)) return value as unknown as WorkspaceSnapshot
  if (isPlainObject(value) && typeof value.schemaVersion === 'number' && value.schemaVersion !== 1) throw new WorkspaceError(VERSION_UNSUPPORTED)
  const parsed = WorkspaceSnapshotSchema.safeParse(value)
  if (!parsed.success) {
    throw new WorkspaceError(onlyUnknownLanguages(parsed.error.issues, value) ? VERSION_UNSUPPORTED : FILE_DAMAGED)
  }
  try {
    return remember(integrityChecked(parsed.data as unknown as WorkspaceSnapshot))
  } catch (error) {
    // The rules below the schema speak their own messages; a snapshot tells only that it is damaged.
    if (error instanceof Damaged || error instanceof WorkspaceError || (error instanceof Error && error.name === 'PlannerError')) {
      throw new WorkspaceError(FILE_DAMAGED)
    }
    throw error
  }
}

/** Assembles the snapshot in its key order and validates it; a missing identity gets a new id and the time now. */
export function build_snapshot(
  workspace: Workspace,
  preferences: Preferences,
  settings: PersonalAISettings,
  conversations: PersonalAIConversations,
  identity: SnapshotIdentity = {},
  at: number = Date.now(),
): WorkspaceSnapshot {
  const now = format_rfc3339_utc(at)
  return validate_snapshot({
    format: SNAPSHOT_FORMAT,
    schemaVersion: 1,
    workspaceId: identity.workspaceId ?? new_id(),
    createdAt: identity.createdAt ?? now,
    updatedAt: identity.updatedAt ?? now,
    workspace,
    preferences,
    personalAI: { settings, conversations },
  })
}

function withoutKey(snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
  return { ...snapshot, personalAI: { ...snapshot.personalAI, settings: { ...snapshot.personalAI.settings, apiKey: '' } } }
}

/** The snapshot as it is handed to the host, which holds the key itself: the key emptied, then validated. */
export function prepare_snapshot_for_host(snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
  return validate_snapshot(withoutKey(snapshot))
}

/** A validated copy without the AI key, in which no text quotes the key or anything of a key's form. */
export function scrub_snapshot_secrets(snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
  return validate_snapshot(redact_json(JSON.parse(snapshot_json(withoutKey(snapshot))), snapshot.personalAI.settings.apiKey))
}

export interface ScrubbedSnapshot {
  snapshot: WorkspaceSnapshot
  text: string
  /** The text's size in UTF-8. */
  bytes: number
  /** The text's UTF-8, written from remembered parts. */
  utf8(out?: Uint8Array<ArrayBuffer>, at?: number): Uint8Array<ArrayBuffer>
  /** The same UTF-8 as a run of the parts' own bytes. */
  utf8Chunks(): Iterable<Uint8Array>
}

// Scrubbed forms per validated snapshot: one commit asks for it while encoding and again for its fingerprint.
const scrubbedForms = new WeakMap<object, ScrubbedSnapshot>()

/**
 * The scrubbed form of a snapshot that has just passed `validate_snapshot`, with its compact text. When no
 * text holds anything redaction would change, the copy without the key is that scrubbed form as it stands
 * (an empty key is always valid), so it is not parsed and checked a second time.
 */
export function scrub_validated_snapshot(checked: WorkspaceSnapshot): ScrubbedSnapshot {
  const known = scrubbedForms.get(checked)
  if (known !== undefined) return known
  const copy = withoutKey(checked)
  const written = snapshot_text(copy)
  let result: ScrubbedSnapshot
  if (!written.mayNeedRedaction && !written.mentions(checked.personalAI.settings.apiKey)) {
    result = { snapshot: remember(copy), text: written.text, bytes: written.bytes, utf8: written.utf8, utf8Chunks: written.utf8Chunks }
  } else {
    const scrubbed = scrub_snapshot_secrets(checked)
    const text = snapshot_text(scrubbed)
    result = { snapshot: scrubbed, text: text.text, bytes: text.bytes, utf8: text.utf8, utf8Chunks: text.utf8Chunks }
  }
  scrubbedForms.set(checked, result)
  // The scrubbed form is its own scrubbed form: it holds no key and nothing redaction would change.
  scrubbedForms.set(result.snapshot, result)
  return result
}
