// The personal AI settings stored with the workspace. On the desktop the key stays empty: it is held natively.
import { AI_KEY_PREFIX } from '../../generated/identity'
import { SharedLimits } from '../limits/sharedLimits'
import { isPlainObject } from '../core/textRules'
import { AI_SETTINGS_DAMAGED, fail } from './messages'

export interface PersonalAISettings {
  apiKey: string
  modelId: string
  maxOutputTokens: number
  maxCostUsd: number
}

const KEYS = ['apiKey', 'modelId', 'maxOutputTokens', 'maxCostUsd']
const KEY_BODY = /^[A-Za-z0-9_-]{8,}$/
const MODEL_ID = /^[A-Za-z0-9._:/-]*$/

export function default_ai_settings(): PersonalAISettings {
  return { apiKey: '', modelId: '', maxOutputTokens: 2048, maxCostUsd: 0.05 }
}

/** The AI provider's key form as stored: the vendor prefix and at least 8 letters, digits, "_" or "-". */
export function is_stored_ai_key(text: string): boolean {
  return text.length <= SharedLimits.aiKeyMaxLength && text.startsWith(AI_KEY_PREFIX) && KEY_BODY.test(text.slice(AI_KEY_PREFIX.length))
}

export function validate_ai_settings(value: unknown): PersonalAISettings {
  if (!isPlainObject(value)) fail(AI_SETTINGS_DAMAGED)
  const keys = Object.keys(value)
  if (keys.length !== KEYS.length || !KEYS.every((k) => keys.includes(k))) fail(AI_SETTINGS_DAMAGED)
  const { apiKey, modelId, maxOutputTokens, maxCostUsd } = value
  const sound =
    typeof apiKey === 'string' &&
    (apiKey === '' || is_stored_ai_key(apiKey)) &&
    typeof modelId === 'string' &&
    modelId.length <= 160 &&
    MODEL_ID.test(modelId) &&
    Number.isInteger(maxOutputTokens) &&
    (maxOutputTokens as number) >= SharedLimits.aiMaxOutputTokensMin &&
    (maxOutputTokens as number) <= SharedLimits.aiMaxOutputTokensMax &&
    typeof maxCostUsd === 'number' &&
    Number.isFinite(maxCostUsd) &&
    maxCostUsd >= 0 &&
    maxCostUsd <= SharedLimits.aiMaxCostUsdMax
  if (!sound) fail(AI_SETTINGS_DAMAGED)
  return { apiKey, modelId, maxOutputTokens: maxOutputTokens as number, maxCostUsd }
}
