// After the web view's process ended, the shell loads the page again with the
// "view restarted" query. The page takes the mark once, drops it from the
// address (a later reload is an ordinary start) and says what happened.
import { useState } from 'react'
import { VIEW_RESTARTED_QUERY } from '../generated/identity'
import { t } from '../engine/i18n'
import { msg } from '../engine/i18n/messages'
import { Button } from '../ui/kit/Button'
import { Notice } from '../ui/kit/Notice'

export function takeViewRestartMark(
  location: Pick<Location, 'search' | 'pathname' | 'hash'>,
  history: Pick<History, 'replaceState'>,
): boolean {
  if (location.search !== VIEW_RESTARTED_QUERY) return false
  history.replaceState(null, '', location.pathname + location.hash)
  return true
}

const VIEW_RESTARTED = msg('Окно планировщика было перезапущено после сбоя.')
const UNDERSTOOD = msg('Понятно')

export function ViewRestartNotice() {
  const [shown, setShown] = useState(true)
  if (!shown) return null
  return (
    <Notice tone="warning" role="status" data-testid="view-restarted-notice">
      <span>{t(VIEW_RESTARTED)}</span>{' '}
      <Button size="sm" onClick={() => setShown(false)}>
        {t(UNDERSTOOD)}
      </Button>
    </Notice>
  )
}
