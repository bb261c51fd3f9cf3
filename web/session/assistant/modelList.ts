// The models the assistant may use: only those that answer in validated structured form, read text and
// charge nothing per request, with a context of at least 4,096 tokens; and the choice among them.

import { PlannerError } from '../../engine/core/messages'
import { MODEL_LIST_UNREADABLE, MODELS_STALE, NO_STRUCTURED_MODELS } from './assistantTexts'

export interface AIModel {
  id: string
  name: string
  /** US dollars per token. */
  promptPrice: number
  completionPrice: number
  contextLength: number
  parameters: string[]
}

/** How long a loaded list may be used for sending. */
export const MODEL_LIST_MAX_AGE_MS = 900_000
export const PREFERRED_MODELS = ['openai/gpt-4.1-mini', 'google/gemini-2.5-flash-lite', 'deepseek/deepseek-chat-v3.1'] as const
const MIN_CONTEXT = 4096
const MODEL_ID = /^[A-Za-z0-9._:/-]{1,160}$/

const record = (value: unknown): Record<string, unknown> | null => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null)

/** A price as the list gives it (a number or a text holding one); null unless finite and not negative. */
function price(value: unknown): number | null {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isFinite(n) && n >= 0 ? n : null
}

function modelOf(entry: unknown): AIModel | null {
  const e = record(entry)
  if (!e || typeof e.id !== 'string' || !MODEL_ID.test(e.id) || typeof e.name !== 'string') return null
  const parameters = Array.isArray(e.supported_parameters) ? e.supported_parameters.filter((p): p is string => typeof p === 'string') : []
  const modalities = record(e.architecture)?.output_modalities
  if (!parameters.includes('structured_outputs') || !Array.isArray(modalities) || !modalities.includes('text')) return null
  const pricing = record(e.pricing)
  const prompt = price(pricing?.prompt)
  const completion = price(pricing?.completion)
  const request = pricing?.request === undefined ? 0 : price(pricing.request)
  const context = e.context_length
  if (prompt === null || completion === null || request !== 0 || typeof context !== 'number' || !Number.isFinite(context) || context < MIN_CONTEXT) return null
  return { id: e.id, name: e.name, promptPrice: prompt, completionPrice: completion, contextLength: context, parameters }
}

/** The usable models of the service's list, sorted by name in the locale's order. */
export function parse_model_list(body: unknown, locale?: string): AIModel[] {
  const data = record(body)?.data
  if (!Array.isArray(data)) throw new PlannerError(MODEL_LIST_UNREADABLE)
  const models = data.map(modelOf).filter((m): m is AIModel => m !== null)
  const collator = new Intl.Collator(locale)
  return models.sort((a, b) => collator.compare(a.name, b.name))
}

/** The model to select: the chosen one when listed, else the first preferred one present, else the first. */
export function choose_model(models: readonly AIModel[], chosenId: string): AIModel {
  if (models.length === 0) throw new PlannerError(NO_STRUCTURED_MODELS)
  return models.find((m) => m.id === chosenId) ?? PREFERRED_MODELS.map((id) => models.find((m) => m.id === id)).find((m) => m !== undefined) ?? models[0]!
}

/** Refuses sending with a list loaded too long ago (or never). */
export function require_fresh_models(loadedAt: number | null, now: number): void {
  if (loadedAt === null || now - loadedAt > MODEL_LIST_MAX_AGE_MS) throw new PlannerError(MODELS_STALE)
}
