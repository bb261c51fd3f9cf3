// After the web view's process ended, the shell loads the page again with the
// "view restarted" query. The page takes the mark once, drops it from the
// address (a later reload is an ordinary start) and says what happened.
import { useState } from 'react'
import { VIEW_RESTARTED_QUERY } from '../generated/identity'
import { t } from '../engine/i18n'

export function takeViewRestartMark(
  location: Pick<Location, 'search' | 'pathname' | 'hash'>,
  history: Pick<History, 'replaceState'>,
): boolean {
  if (location.search !== VIEW_RESTARTED_QUERY) return false
  history.replaceState(null, '', location.pathname + location.hash)
  return true
}

const bannerStyle = {
  display: 'flex',
  alignItems: 'center',
  gap: '12px',
  padding: '8px 12px',
  font: '13px/1.4 system-ui, sans-serif',
  background: '#fff7e0',
  borderBottom: '1px solid #e8d9a8',
  color: '#3d3416',
} as const

const dismissStyle = {
  marginLeft: 'auto',
  font: 'inherit',
  padding: '2px 10px',
  border: '1px solid #c9b87e',
  borderRadius: '4px',
  background: '#fffdf5',
  color: 'inherit',
  cursor: 'pointer',
} as const

export function ViewRestartNotice() {
  const [shown, setShown] = useState(true)
  if (!shown) return null
  return (
    <div role="status" data-testid="view-restarted-notice" style={bannerStyle}>
      <span>{t('Окно планировщика было перезапущено после сбоя.')}</span>
      <button type="button" style={dismissStyle} onClick={() => setShown(false)}>
        {t('Понятно')}
      </button>
    </div>
  )
}
