// Which texts the page may hand to the system browser as external links.
import { AI_SERVICE_HOST, PRODUCT_WEB_HOST, PRODUCT_WEB_ORIGIN } from '../../generated/identity'

export const externalLinkHosts: readonly string[] = [PRODUCT_WEB_HOST, `www.${PRODUCT_WEB_HOST}`, AI_SERVICE_HOST]

export const EXTERNAL_URL_MAX_LENGTH = 2_048

export function isExternalUrlAllowed(text: unknown): boolean {
  if (typeof text !== 'string' || text.length > EXTERNAL_URL_MAX_LENGTH) return false
  let url: URL
  try {
    url = new URL(text)
  } catch {
    return false
  }
  if (url.protocol !== 'https:') return false
  if (url.username !== '' || url.password !== '') return false
  return externalLinkHosts.includes(url.hostname)
}

/** The online address of a user manual, e.g. "guide-en" → "https://stowra.app/manuals/guide-en.html". */
export function manualUrl(name: string): string {
  return `${PRODUCT_WEB_ORIGIN}/manuals/${encodeURIComponent(name)}.html`
}
