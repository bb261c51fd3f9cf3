// The one transient notice of the page: a new text replaces the shown one and goes after NOTICE_MS. A held
// notice says what is still to come and stays until its holder lets it go or another notice replaces it.
import type { Timers } from '../shared/timers'

export const NOTICE_MS = 4200

export interface Notice {
  id: number
  text: string
  params?: Record<string, string | number>
}

export interface NoticeHost {
  notice(): Notice | null
  setNotice(notice: Notice | null): void
  timers: Timers
}

export function createNotices(host: NoticeHost) {
  let noticeId = 0
  let noticeTimer: unknown = null

  function notify(text: string, params?: Record<string, string | number>): void {
    // The same text again keeps the notice and its removal time: a repeated message must not linger.
    const shown = host.notice()
    if (shown && shown.text === text && JSON.stringify(shown.params ?? null) === JSON.stringify(params ?? null)) return
    noticeId += 1
    const id = noticeId
    if (noticeTimer !== null) host.timers.clearTimeout(noticeTimer)
    host.setNotice(params ? { id, text, params } : { id, text })
    noticeTimer = host.timers.setTimeout(() => {
      noticeTimer = null
      if (host.notice()?.id === id) host.setNotice(null)
    }, NOTICE_MS)
  }

  /** Shows a notice that stays until the returned release, which removes it unless another replaced it. */
  function hold(text: string, params?: Record<string, string | number>): () => void {
    noticeId += 1
    const id = noticeId
    if (noticeTimer !== null) host.timers.clearTimeout(noticeTimer)
    noticeTimer = null
    host.setNotice(params ? { id, text, params } : { id, text })
    return () => {
      if (host.notice()?.id === id) host.setNotice(null)
    }
  }

  return { notify, hold, dismissNotice: () => host.setNotice(null) }
}
