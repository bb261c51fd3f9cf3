// Fixed identity values the page shares with the native shell. The shell keeps
// the same values in its application context; change both together.
export const PRODUCT_WEB_HOST = 'stowra.app'
export const PRODUCT_WEB_ORIGIN = `https://${PRODUCT_WEB_HOST}`
export const AI_SERVICE_HOST = 'openrouter.ai'
export const AI_SERVICE_ORIGIN = `https://${AI_SERVICE_HOST}`
// The AI provider's published key form starts with these nine characters.
export const AI_KEY_PREFIX = 'sk-or-v1-'
