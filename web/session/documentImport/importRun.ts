// The two steps a person takes in the document import: the estimate shown before sending, and the send
// itself, which checks the model list and the estimate again so that nothing costs more than was shown.
import { PlannerError } from '../../engine/core/messages'
import type { LanguageCode } from '../../engine/core/model'
import { CONNECT_AND_SELECT_MODEL, COST_CHANGED, MODEL_GONE } from '../../engine/io/documentTexts'
import type { ImportDocument } from '../../engine/io/importDocument'
import { to_import_draft, type ImportDraft } from '../../engine/io/importDraft'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import type { AiTransport } from '../../host/services/aiTransport'
import { build_import_request, load_import_models, send_import_request, type ImportModel, type ImportRequest } from './importRequest'

export interface ImportContext {
  language: LanguageCode
  settings: PersonalAISettings
  keyAvailable: boolean
}

/** The request for the chosen model of the settings among the listed ones; throws the user's message. */
export function estimate_import(document: ImportDocument, models: readonly ImportModel[], context: ImportContext): ImportRequest {
  const model = models.find((m) => m.id === context.settings.modelId)
  if (!model) throw new PlannerError(CONNECT_AND_SELECT_MODEL)
  return build_import_request({ document, model, ...context })
}

export interface SentImport {
  draft: ImportDraft
  cost: number | null
}

/** Sends the document once, after checking that the model is still listed and the estimate has not grown. */
export async function send_import(
  transport: AiTransport | null,
  document: ImportDocument,
  origin: 'document' | 'text',
  shownEstimateUsd: number,
  context: ImportContext,
  signal: AbortSignal,
): Promise<SentImport> {
  const models = await load_import_models(transport, signal, context.language)
  if (!models.some((m) => m.id === context.settings.modelId)) throw new PlannerError(MODEL_GONE)
  const request = estimate_import(document, models, context)
  if (request.estimatedMaxUsd > shownEstimateUsd + 1e-9) throw new PlannerError(COST_CHANGED)
  const reply = await send_import_request(transport, request, signal)
  return { draft: to_import_draft(reply.extraction, origin, document.name), cost: reply.cost }
}
