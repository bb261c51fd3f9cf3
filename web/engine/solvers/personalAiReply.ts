// The structured reply of the personal AI model and the rules every reply must pass.
import { BODY_LIST } from '../core/catalogue'
import { z } from '../core/zodSetup'
import { AI_PROPOSAL_NEEDS_ACTIONS, AI_RELOCATE_WITH_GOAL, AI_REPLY_CONTRADICTORY, AI_RESTORE_ALONE } from './proposalTexts'

const text = (min: number, max: number) => z.string().min(min).max(max)
const unitIds = z.array(text(1, 180)).min(1).max(2500)
const presetIds = BODY_LIST.map((b) => b.preset)

const CARGO_FIELDS = ['name', 'length', 'width', 'height', 'quantity', 'weight', 'upright', 'stackable', 'floorOnly', 'maxTopLoad', 'unloadOrder', 'rotation', 'cylinderKind', 'note'] as const

export const PersonalAIActionSchema = z.discriminatedUnion('type', [
  z.strictObject({
    type: z.literal('cargo'),
    cargoId: text(1, 160),
    field: z.enum(CARGO_FIELDS),
    value: z.union([z.string().max(2000), z.number(), z.boolean(), z.null()]),
  }),
  z.strictObject({
    type: z.literal('relocate'),
    unitIds,
    container: z.number().int().min(0).max(9).nullable(),
    zone: z.enum(['floor', 'door', 'back', 'left', 'right', 'center', 'keep']),
    orientationIndex: z.number().int().min(0).max(23).nullable(),
    position: z.strictObject({ x: z.number(), y: z.number(), z: z.number() }).nullable(),
  }),
  z.strictObject({ type: z.literal('pin'), unitIds, pinned: z.boolean() }),
  z.strictObject({ type: z.literal('container'), index: z.number().int().min(0).max(9), preset: z.string().refine((p) => presetIds.includes(p)) }),
  z.strictObject({ type: z.literal('fleet'), count: z.number().int().min(1).max(10) }),
  z.strictObject({
    type: z.literal('setting'),
    field: z.enum(['floorFirst', 'balanceCenter', 'strategy', 'distribution', 'loadingMode']),
    value: z.union([z.string().max(40), z.boolean()]),
  }),
  z.strictObject({
    type: z.literal('memory'),
    text: z.string().refine((t) => t === t.trim() && t.length >= 1 && t.length <= 500),
    remove: z.boolean(),
  }),
  z.strictObject({ type: z.literal('restore'), number: z.number().int().min(1).max(1_000_000_000) }),
])

export const PersonalAIReplySchema = z.strictObject({
  kind: z.enum(['answer', 'clarify', 'proposal']),
  reply: text(1, 4000),
  questions: z.array(z.string().max(500)).max(5),
  actions: z.array(PersonalAIActionSchema).max(40),
  goal: z.enum(['none', 'stability', 'space', 'access', 'balance']),
})

export type PersonalAIAction = z.infer<typeof PersonalAIActionSchema>
export type PersonalAIReply = z.infer<typeof PersonalAIReplySchema>
export type PersonalAIGoal = PersonalAIReply['goal']

/** The name the response schema is sent under. */
export const DIALOGUE_SCHEMA_NAME = 'vessora_dialogue'

/** The first reply rule a well-formed reply breaks, as its source-language message; null when it keeps them all. */
export function personal_ai_reply_problem(reply: PersonalAIReply): string | null {
  if (reply.kind !== 'proposal' && (reply.actions.length > 0 || reply.goal !== 'none')) return AI_REPLY_CONTRADICTORY
  if (reply.kind === 'proposal' && ((reply.actions.length === 0 && reply.goal === 'none') || reply.questions.length > 0)) return AI_PROPOSAL_NEEDS_ACTIONS
  if (reply.goal !== 'none' && reply.actions.some((a) => a.type === 'relocate')) return AI_RELOCATE_WITH_GOAL
  if (reply.actions.some((a) => a.type === 'restore') && reply.actions.length > 1) return AI_RESTORE_ALONE
  return null
}

/** A reply that matches the schema and keeps every reply rule. */
export function personal_ai_reply_valid(value: unknown): value is PersonalAIReply {
  const parsed = PersonalAIReplySchema.safeParse(value)
  return parsed.success && personal_ai_reply_problem(parsed.data) === null
}
