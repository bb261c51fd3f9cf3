// Secret redaction of stored and sent texts: the user's AI key, anything of the AI provider's key form and
// the product's own test tokens become "[redacted]".
import { AI_KEY_PREFIX } from '../../generated/identity'

export const REDACTED = '[redacted]'
/** The prefix of the product's test tokens, which are followed by exactly 43 letters, digits, "_" or "-". */
export const PRODUCT_TEST_TOKEN_PREFIX = 'stowra_t_'

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
// Any run of the provider's prefix is redacted, even a short or cut-off one: a partial key is still a secret.
const PROVIDER_KEY_RUN = new RegExp(`${escape(AI_KEY_PREFIX)}[A-Za-z0-9_-]*`, 'g')
const TEST_TOKEN = new RegExp(`${escape(PRODUCT_TEST_TOKEN_PREFIX)}[A-Za-z0-9_-]{43,}`, 'g')

export function redact_secrets(text: string, key?: string): string {
  let result = text
  if (key) result = result.split(key).join(REDACTED)
  return result.replace(PROVIDER_KEY_RUN, REDACTED).replace(TEST_TOKEN, REDACTED)
}

/** False only when `redact_secrets` would leave every text of `text` unchanged. */
export function may_need_redaction(text: string, key?: string): boolean {
  return text.includes(AI_KEY_PREFIX) || text.includes(PRODUCT_TEST_TOKEN_PREFIX) || (key !== undefined && key !== '' && text.includes(key))
}
