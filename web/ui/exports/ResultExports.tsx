// The exports closing the simple experience's result card: the two plan documents, the document
// languages behind "Document settings", and the other formats folded away.
import { useState, type ReactNode } from 'react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import type { ReportKind } from '../../session/exports/reportExports'
import { ExportAction } from './ExportAction'
import { EXPORT_ITEMS, RESULT_EXPORTS } from './texts'
import './exports.css'

export interface ResultExportsProps {
  /** The plan shown is current. */
  current: boolean
  hasPalletRow: boolean
  exporting: boolean
  languageSaving: boolean
  /** A calculation or search runs: no report is made from a plan about to change. */
  plannerBusy?: boolean
  /** From `document_label`: "Deutsch + Polski". */
  documentLabel: string
  /** The two document language selects (`DocumentLanguages`), shown in the "Document settings" dialog. */
  documentLanguages: ReactNode
  onExport: (kind: ReportKind) => void
  onCompanyProfile: () => void
  onShare: () => void
  onProjectJson: () => void
  onCargoCsv: () => void
}

export function ResultExports(props: ResultExportsProps) {
  useLanguage()
  const [settingsOpen, setSettingsOpen] = useState(false)
  const pdfBusy = props.exporting || props.languageSaving || props.plannerBusy === true
  const pdfOff = !props.current || pdfBusy
  return (
    <>
      <h3 className="result-exports__heading">{t(RESULT_EXPORTS.heading)}</h3>
      <div className="result-exports__items">
        <ExportAction primary label={t(EXPORT_ITEMS.instructions)} disabled={pdfOff} onClick={() => props.onExport('instructions')} />
        <ExportAction label={t(EXPORT_ITEMS.loadingPlan)} disabled={pdfOff} onClick={() => props.onExport('loadingPlan')} />
      </div>
      <div className="result-exports__document">
        <span>{t(RESULT_EXPORTS.document, { p0: props.documentLabel })}</span>
        <Button size="sm" onClick={() => setSettingsOpen(true)}>
          {t(RESULT_EXPORTS.documentSettings)}
        </Button>
      </div>
      <details className="result-exports__more">
        <summary>{t(RESULT_EXPORTS.otherFormats)}</summary>
        <div className="result-exports__items">
          <ExportAction label={t(EXPORT_ITEMS.palletLabels)} disabled={!props.hasPalletRow || pdfBusy} onClick={() => props.onExport('palletLabels')} />
          <ExportAction label={t(EXPORT_ITEMS.company)} onClick={props.onCompanyProfile} />
          <ExportAction label={t(EXPORT_ITEMS.share)} onClick={props.onShare} />
          <ExportAction label={t(EXPORT_ITEMS.projectJson)} onClick={props.onProjectJson} />
          <ExportAction label={t(EXPORT_ITEMS.cargoCsv)} onClick={props.onCargoCsv} />
        </div>
      </details>
      {settingsOpen ? (
        <Dialog
          title={t(RESULT_EXPORTS.documentSettings)}
          onClose={() => setSettingsOpen(false)}
          footer={
            <Button variant="primary" onClick={() => setSettingsOpen(false)}>
              {t(RESULT_EXPORTS.done)}
            </Button>
          }
        >
          {props.documentLanguages}
        </Dialog>
      ) : null}
    </>
  )
}
