// The assistant's structured reply: the strict schema the model must answer with, and the rules every reply
// must keep before anything is applied. Extra keys are refused at every level.

import { z } from '../core/zodSetup'
import * as T from './proposalTexts'

/** The name the response schema is sent under. */
export const DIALOGUE_SCHEMA_NAME = 'vessora_dialogue'

export const CARGO_FIELDS = [
  'name',
  'length',
  'width',
  'height',
  'quantity',
  'weight',
  'upright',
  'stackable',
  'floorOnly',
  'maxTopLoad',
  'unloadOrder',
  'rotation',
  'cylinderKind',
  'note',
] as const
export const ZONES = ['floor', 'door', 'back', 'left', 'right', 'center', 'keep'] as const
export const SETTING_FIELDS = ['floorFirst', 'balanceCenter', 'strategy', 'distribution', 'loadingMode'] as const
export const GOALS = ['none', 'stability', 'space', 'access', 'balance'] as const

const finite = z.number().refine(Number.isFinite)
const unitIds = z.array(z.string().min(1).max(180)).min(1).max(2500)

const CargoAction = z.strictObject({
  type: z.literal('cargo'),
  cargoId: z.string().min(1).max(160),
  field: z.enum(CARGO_FIELDS),
  value: z.union([z.string().max(2000), finite, z.boolean(), z.null()]),
})
const RelocateAction = z.strictObject({
  type: z.literal('relocate'),
  unitIds,
  container: z.number().int().min(0).max(9).nullable(),
  zone: z.enum(ZONES),
  orientationIndex: z.number().int().min(0).max(23).nullable(),
  position: z.strictObject({ x: finite, y: finite, z: finite }).nullable(),
})
const PinAction = z.strictObject({ type: z.literal('pin'), unitIds, pinned: z.boolean() })
// The preset is checked against the catalogue when applied, so that an unknown one gets the user's message.
const ContainerAction = z.strictObject({ type: z.literal('container'), index: z.number().int().min(0).max(9), preset: z.string().min(1).max(160) })
const FleetAction = z.strictObject({ type: z.literal('fleet'), count: z.number().int().min(1).max(10) })
const SettingAction = z.strictObject({ type: z.literal('setting'), field: z.enum(SETTING_FIELDS), value: z.union([z.string().max(40), z.boolean()]) })
const MemoryAction = z.strictObject({
  type: z.literal('memory'),
  text: z.string().transform((s) => s.trim()).pipe(z.string().min(1).max(500)),
  remove: z.boolean(),
})
const RestoreAction = z.strictObject({ type: z.literal('restore'), number: z.number().int().min(1).max(1_000_000_000) })

export const ActionSchema = z.discriminatedUnion('type', [
  CargoAction,
  RelocateAction,
  PinAction,
  ContainerAction,
  FleetAction,
  SettingAction,
  MemoryAction,
  RestoreAction,
])

export const PersonalAIReplySchema = z.strictObject({
  kind: z.enum(['answer', 'clarify', 'proposal']),
  reply: z.string().min(1).max(4000),
  questions: z.array(z.string().max(500)).max(5),
  actions: z.array(ActionSchema).max(40),
  goal: z.enum(GOALS),
})

export type ProposalAction = z.infer<typeof ActionSchema>
export type PersonalAIReply = z.infer<typeof PersonalAIReplySchema>
export type ProposalGoal = PersonalAIReply['goal']

/** The reply read strictly, or null when it does not have the schema's shape. */
export function parse_personal_ai_reply(value: unknown): PersonalAIReply | null {
  const parsed = PersonalAIReplySchema.safeParse(value)
  return parsed.success ? parsed.data : null
}

/** The first reply rule the reply breaks, as its message, or null when it keeps them all. */
export function reply_rule_error(reply: PersonalAIReply): string | null {
  if (reply.kind !== 'proposal' && (reply.actions.length > 0 || reply.goal !== 'none')) return T.REPLY_CONTRADICTORY
  if (reply.kind === 'proposal' && ((reply.actions.length === 0 && reply.goal === 'none') || reply.questions.length > 0)) return T.REPLY_NEEDS_ACTIONS
  if (reply.goal !== 'none' && reply.actions.some((a) => a.type === 'relocate')) return T.REPLY_RELOCATE_WITH_GOAL
  if (reply.actions.some((a) => a.type === 'restore') && reply.actions.length > 1) return T.REPLY_RESTORE_ALONE
  return null
}
