// The personal AI conversation store as it is saved with the workspace: one conversation per project, with
// its turns and at most one open proposal draft. A violated rule makes the whole store damaged.
import { plan_fingerprint, validate_project, verify_plan, type Plan, type Project } from '../core'
import { plan_quality, type PlanQuality } from '../solvers'
import { isPlainObject, isRecordId } from '../core/textRules'
import { z } from '../core/zodSetup'
import { AI_CONVERSATIONS_DAMAGED, AI_REQUEST_INTERRUPTED, fail } from './messages'
import { personal_ai_reply_valid, type PersonalAIReply } from '../solvers/personalAiReply'
import { redact_secrets } from './redaction'

export const CONVERSATION_LIMITS = Object.freeze({ conversations: 1000, turnsInAll: 20000, turnsInOne: 5000 })

export interface Turn {
  id: string
  command: string
  model: string
  status: 'pending' | 'completed' | 'error'
  reply?: PersonalAIReply
  error?: string
  cost: number | null
  applied?: boolean
  discarded?: boolean
}

export interface ProposalCandidate {
  project: Project
  plan: Plan
  changes: string[]
  changedUnits: number
  before: PlanQuality
  after: PlanQuality
}

export interface Draft {
  candidate: ProposalCandidate
  baseStateKey: string
  turnId: string
}

export interface Conversation {
  turns: Turn[]
  draft: Draft | null
  composer?: string
}

export interface PersonalAIConversations {
  version: 1
  conversations: Record<string, Conversation>
}

export function empty_ai_conversations(): PersonalAIConversations {
  return { version: 1, conversations: {} }
}

const text = (min: number, max: number) => z.string().min(min).max(max)
const count = z.number().int().min(0).max(2500)
const nonNegative = z.number().min(0)

export const PlanQualitySchema = z.strictObject({
  placed: count,
  unplaced: count,
  unknownMass: count,
  centerHeight: nonNegative.nullable(),
  stacked: count,
  stackedMass: nonNegative.nullable(),
  balanceError: nonNegative.nullable(),
  largestFloorRectangle: nonNegative,
  freeFloor: nonNegative,
  loadingBlocked: count,
  issues: z.array(z.strictObject({ code: z.string().max(100), unitId: z.string().max(420).optional(), detail: z.string().max(5000) })).max(10000),
  assumptions: z.array(z.string().max(5000)).max(100),
})

const TurnSchema = z.strictObject({
  id: text(1, 180),
  command: text(1, 2500),
  model: text(1, 160),
  status: z.enum(['pending', 'completed', 'error']),
  reply: z.custom<PersonalAIReply>(personal_ai_reply_valid).optional(),
  error: text(1, 2000).optional(),
  cost: nonNegative.nullable(),
  applied: z.boolean().optional(),
  discarded: z.boolean().optional(),
})

const DraftSchema = z.strictObject({
  candidate: z.strictObject({
    project: z.custom<Project>(isPlainObject),
    plan: z.custom<Plan>(isPlainObject),
    changes: z.array(text(1, 5000)).min(1).max(1000),
    changedUnits: count,
    before: PlanQualitySchema,
    after: PlanQualitySchema,
  }),
  baseStateKey: text(1, 8_388_608),
  turnId: text(1, 180),
})

const ConversationSchema = z.strictObject({
  turns: z.array(TurnSchema).max(CONVERSATION_LIMITS.turnsInOne),
  draft: DraftSchema.nullable(),
  composer: z.string().max(2500).optional(),
})

function turnConsistent(turn: Turn): boolean {
  const settled = turn.applied !== undefined || turn.discarded !== undefined
  if (turn.applied === true && turn.discarded === true) return false
  if (turn.status === 'completed') {
    if (turn.reply === undefined || turn.error !== undefined) return false
  } else if (turn.status === 'error') {
    if (turn.error === undefined || turn.reply !== undefined) return false
  } else if (turn.reply !== undefined || turn.error !== undefined || settled) {
    return false
  }
  // Applied or discarded belongs only to a completed proposal.
  return !(turn.applied === true || turn.discarded === true) || (turn.status === 'completed' && turn.reply?.kind === 'proposal')
}

function candidateSound(projectId: string, candidate: ProposalCandidate): boolean {
  const project = candidate.project as unknown as Record<string, unknown>
  const strings = ['id', 'name', 'reference', 'origin', 'destination', 'updatedAt'].every((k) => typeof project[k] === 'string')
  if (!strings || project.id !== projectId || !Array.isArray(project.cargo) || project.cargo.length > 500) return false
  const plan = candidate.plan as unknown as Record<string, unknown>
  if (!Array.isArray(plan.placements) || plan.placements.length > 2500 || !Array.isArray(plan.unplaced) || plan.unplaced.length > 2500) return false
  if (validate_project(candidate.project).length > 0) return false
  // The stored fingerprint is not trusted: the plan must fit the candidate as it stands.
  candidate.plan = { ...candidate.plan, fingerprint: plan_fingerprint(candidate.project) }
  return verify_plan(candidate.project, candidate.plan)
}

function interrupted(turn: Turn): Turn {
  return { id: turn.id, command: turn.command, model: turn.model, status: 'error', error: AI_REQUEST_INTERRUPTED, cost: turn.cost }
}

function normaliseConversation(projectId: string, value: unknown): Conversation {
  const parsed = ConversationSchema.safeParse(value)
  if (!parsed.success) fail(AI_CONVERSATIONS_DAMAGED)
  const conversation = parsed.data as Conversation
  const ids = new Set<string>()
  for (const turn of conversation.turns) {
    if (ids.has(turn.id) || !turnConsistent(turn)) fail(AI_CONVERSATIONS_DAMAGED)
    ids.add(turn.id)
  }
  const draft = conversation.draft
  if (draft !== null) {
    const turn = conversation.turns.find((t) => t.id === draft.turnId)
    const open = turn !== undefined && turn.status === 'completed' && turn.reply?.kind === 'proposal' && turn.applied !== true && turn.discarded !== true
    if (!open || !candidateSound(projectId, draft.candidate)) fail(AI_CONVERSATIONS_DAMAGED)
    draft.candidate.after = plan_quality(draft.candidate.project, draft.candidate.plan)
  }
  // A request cannot outlive the workspace it was sent from: it ends as an error, without a retry.
  conversation.turns = conversation.turns.map((t) => (t.status === 'pending' ? interrupted(t) : t))
  return conversation
}

/**
 * The stored conversations, checked and normalised: every key a project id (one of `projectIds` when given),
 * turns consistent with their status, an open draft consistent with its turn, pending turns turned into errors.
 */
export function normalise_ai_conversations(value: unknown, projectIds?: readonly string[]): PersonalAIConversations {
  if (!isPlainObject(value) || value.version !== 1 || !isPlainObject(value.conversations)) fail(AI_CONVERSATIONS_DAMAGED)
  if (Object.keys(value).length !== 2) fail(AI_CONVERSATIONS_DAMAGED)
  const known = projectIds ? new Set(projectIds) : undefined
  const entries = Object.entries(value.conversations)
  if (entries.length > CONVERSATION_LIMITS.conversations) fail(AI_CONVERSATIONS_DAMAGED)
  const conversations: Record<string, Conversation> = {}
  let turns = 0
  for (const [projectId, stored] of entries) {
    if (!isRecordId(projectId) || (known && !known.has(projectId))) fail(AI_CONVERSATIONS_DAMAGED)
    const conversation = normaliseConversation(projectId, stored)
    turns += conversation.turns.length
    if (turns > CONVERSATION_LIMITS.turnsInAll) fail(AI_CONVERSATIONS_DAMAGED)
    conversations[projectId] = conversation
  }
  return { version: 1, conversations }
}

/** The store as it is written out: normalised, and every text (member names too) passed through redaction. */
export function export_ai_conversations(value: unknown, key?: string, projectIds?: readonly string[]): PersonalAIConversations {
  const normalised = normalise_ai_conversations(value, projectIds)
  return redact_json(normalised, key)
}

/**
 * A copy of a JSON value with every text passed through the secret redaction. Member names are redacted too:
 * a map keyed by a text that quoted a key would otherwise keep the secret in the clear.
 */
export function redact_json<T>(value: T, key?: string): T {
  const walk = (item: unknown): unknown => {
    if (typeof item === 'string') return redact_secrets(item, key)
    if (Array.isArray(item)) return item.map(walk)
    if (item !== null && typeof item === 'object') {
      const copy: Record<string, unknown> = {}
      for (const [name, member] of Object.entries(item)) {
        // defineProperty keeps a "__proto__" member as data instead of changing the prototype.
        Object.defineProperty(copy, redact_secrets(name, key), { value: walk(member), enumerable: true, writable: true, configurable: true })
      }
      return copy
    }
    return item
  }
  return walk(value) as T
}
