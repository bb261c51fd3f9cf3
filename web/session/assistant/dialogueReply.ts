// What comes back from the AI service: a failed status or an error body as the user's message, and the
// chat completion read into a checked assistant reply with its cost. Nothing is retried.

import { PlannerError } from '../../engine/core/messages'
import { personal_ai_reply_problem, PersonalAIReplySchema, type PersonalAIReply } from '../../engine/solvers/personalAiReply'
import { CONVERSATION_LIMITS, type PersonalAIConversations } from '../../engine/workspace/personalAiConversations'
import { redact_secrets } from '../../engine/workspace/redaction'
import { aiTransportErrorMessage } from '../../host/services/aiTransport'
import { FUNDS_OR_LIMIT, HISTORY_FULL, KEY_OR_MODEL_REFUSED, RATE_LIMITED, REPLY_NOT_JSON, REPLY_UNFINISHED, REPLY_WRONG_FORMAT, SERVICE_FAILED } from './assistantTexts'

const record = (value: unknown): Record<string, unknown> | null => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null)

/** The user's message for a reply that is not a success, or null for one that is. */
export function service_failure(status: number, body: unknown): string | null {
  if (status === 401 || status === 403) return KEY_OR_MODEL_REFUSED
  if (status === 402) return FUNDS_OR_LIMIT
  if (status === 429) return RATE_LIMITED
  const error = record(body)?.error
  if (status >= 200 && status <= 299 && error === undefined) return null
  const message = record(error)?.message
  return typeof message === 'string' && message.trim() !== '' ? redact_secrets(message).slice(0, 500) : SERVICE_FAILED
}

export interface DialogueReply {
  output: PersonalAIReply
  cost: number | null
}

/** The completion's reply, checked by the schema and the reply rules; throws the user's message. */
export function read_dialogue_reply(body: unknown): DialogueReply {
  const choices = record(body)?.choices
  if (!Array.isArray(choices) || choices.length === 0) throw new PlannerError(aiTransportErrorMessage('malformed_response'))
  const first = record(choices[0])
  const content = record(first?.message)?.content
  if (first?.finish_reason !== 'stop' || typeof content !== 'string') throw new PlannerError(REPLY_UNFINISHED)
  let parsed: unknown
  try {
    parsed = JSON.parse(redact_secrets(content))
  } catch {
    throw new PlannerError(REPLY_NOT_JSON)
  }
  const reply = PersonalAIReplySchema.safeParse(parsed)
  if (!reply.success) throw new PlannerError(REPLY_WRONG_FORMAT)
  const problem = personal_ai_reply_problem(reply.data)
  if (problem !== null) throw new PlannerError(problem)
  return { output: reply.data, cost: usage_cost(body) }
}

/** The charge the completion reports, when it is a finite number of at least 0; a refused reply was paid too. */
export function usage_cost(body: unknown): number | null {
  const cost = record(record(body)?.usage)?.cost
  return typeof cost === 'number' && Number.isFinite(cost) && cost >= 0 ? cost : null
}

/** Refuses a new request when the project's conversation, or all of them, are full. */
export function check_history_capacity(store: PersonalAIConversations, projectId: string): void {
  const own = store.conversations[projectId]?.turns.length ?? 0
  const all = Object.values(store.conversations).reduce((sum, c) => sum + c.turns.length, 0)
  if (own >= CONVERSATION_LIMITS.turnsInOne || all >= CONVERSATION_LIMITS.turnsInAll) throw new PlannerError(HISTORY_FULL)
}
