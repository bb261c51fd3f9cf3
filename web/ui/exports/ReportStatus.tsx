// The top bar's line while a report is being made: a spinner and what is being prepared or saved.
import { t } from '../../engine/i18n'
import { usePlanner } from '../kit/usePlanner'
import { useLanguage } from '../kit/useLanguage'
import { report_status } from './reportStatus'
import './exports.css'

export function ReportStatus() {
  useLanguage()
  const status = report_status(usePlanner((s) => s.exports))
  if (status === null) return null
  return (
    <span className="report-status" role="status" data-testid="report-status">
      <span className="spinner" aria-hidden="true" />
      <span className="report-status__label">{t(status.text, status.params)}</span>
    </span>
  )
}
