// The view link the service hands back. It is shown to the user to copy and send, so it must point to the
// service's own viewer and carry the link's secret only in the fragment, which browsers never send.
import { INVALID_SHARE_URL } from './shareTexts'
import { ShareError } from './sharePasswordProof'

const FRAGMENT = /^#[A-Za-z0-9_-]{43}$/

/**
 * The reply's URL when it is a view link of `origin`: path "/view/", a fragment of the 43-character token,
 * and (on the desktop) no user name, password or query; otherwise the failure "Invalid share URL".
 */
export function check_share_url(url: unknown, origin: string, desktop: boolean): string {
  let parsed: URL
  try {
    if (typeof url !== 'string') throw new Error()
    parsed = new URL(url)
  } catch {
    throw new ShareError(INVALID_SHARE_URL)
  }
  const sound =
    parsed.origin === origin &&
    parsed.pathname === '/view/' &&
    FRAGMENT.test(parsed.hash) &&
    (!desktop || (parsed.username === '' && parsed.password === '' && parsed.search === '' && !url.includes('?')))
  if (!sound) throw new ShareError(INVALID_SHARE_URL)
  return parsed.href
}
