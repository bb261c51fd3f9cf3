// The simple experience's result card: what the calculation gave, what needs attention, and the exports
// with the document languages behind "Document settings".
import { AlertTriangle } from 'lucide-react'
import { useId, useMemo, useState, type ReactNode } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Dialog } from '../kit/Dialog'
import type { PlanDisplayStatus } from '../../session/calculation/planStatus'
import type { ReportKind } from './exports'
import { ExportAction } from './ExportActions'
import { result_summary, type ProjectFigures } from './figures'
import { EXPORT_ITEMS, SUMMARY } from './texts'
import { useFormats } from './useFormats'
import './page.css'
import { Button } from '../kit/Button'
import { Notice } from '../kit/Notice'

export interface ResultSummaryProps {
  project: Project
  plan: Plan | undefined
  /** From `plan_display_status`. */
  display: PlanDisplayStatus
  /** From `project_figures`. */
  figures: ProjectFigures
  hasPalletRow: boolean
  exporting: boolean
  languageSaving: boolean
  /** A calculation or search runs: no report is made from a plan about to change. */
  plannerBusy?: boolean
  /** From `document_label`: "Deutsch + Polski". */
  documentLabel: string
  /** The two document language selects (`DocumentLanguages`), shown in the "Document settings" dialog. */
  documentLanguages: ReactNode
  onShowChecks: () => void
  onExport: (kind: ReportKind) => void
  onCompanyProfile: () => void
  onShare: () => void
  onProjectJson: () => void
  onCargoCsv: () => void
}

export function ResultSummary(props: ResultSummaryProps) {
  const { project, plan, display, figures, exporting, languageSaving } = props
  const f = useFormats(props.project.unitSystem)
  const [settingsOpen, setSettingsOpen] = useState(false)
  const titleId = useId()
  const model = useMemo(() => result_summary(f, { project, plan, display, figures }), [f, project, plan, display, figures])
  const current = display === 'current'
  const pdfBusy = exporting || languageSaving || props.plannerBusy === true
  const pdfOff = !current || pdfBusy
  return (
    <section className="page-summary" aria-labelledby={titleId}>
      <h2 id={titleId} className="page-summary__title" data-attention={model.attention}>
        {display === 'calculating' ? <span className="spinner" aria-hidden="true" /> : null}
        {model.title}
      </h2>
      {model.facts.length > 0 ? (
        <dl className="page-summary__facts">
          {model.facts.map((fact) => (
            <div key={fact.label} className="page-summary__fact">
              <dt>{fact.label}</dt>
              <dd>{fact.value}</dd>
            </div>
          ))}
        </dl>
      ) : null}
      {model.warnings.length > 0 ? (
        <ul className="page-summary__warnings">
          {model.warnings.map((warning) => (
            <Notice as="li" key={warning} tone="warning" className="page-summary__warning">
              <AlertTriangle size={14} aria-hidden="true" />
              <span className="notice__text">{warning}</span>
            </Notice>
          ))}
        </ul>
      ) : null}
      {model.issues.length > 0 ? (
        <details className="page-summary__issues">
          <summary>
            {t(SUMMARY.attention)} {model.issues.length}
          </summary>
          <ul>
            {model.issues.map((issue, i) => (
              <li key={i}>{issue}</li>
            ))}
          </ul>
        </details>
      ) : null}
      <p className="page-summary__note">{t(SUMMARY.note)}</p>
      <Button variant="ghost" className="page-summary__checks" onClick={props.onShowChecks}>
        {t(SUMMARY.showChecks)}
      </Button>
      <h3 className="page-summary__heading">{t(SUMMARY.exportHeading)}</h3>
      <div className="page-summary__exports">
        <ExportAction primary label={t(EXPORT_ITEMS.instructions)} disabled={pdfOff} onClick={() => props.onExport('instructions')} />
        <ExportAction label={t(EXPORT_ITEMS.loadingPlan)} disabled={pdfOff} onClick={() => props.onExport('loadingPlan')} />
      </div>
      <div className="page-summary__document">
        <span>{t(SUMMARY.document, { p0: props.documentLabel })}</span>
        <Button size="sm" onClick={() => setSettingsOpen(true)}>
          {t(SUMMARY.documentSettings)}
        </Button>
      </div>
      <details className="page-summary__more">
        <summary>{t(SUMMARY.otherFormats)}</summary>
        <div className="page-summary__exports">
          <ExportAction label={t(EXPORT_ITEMS.palletLabels)} disabled={!props.hasPalletRow || pdfBusy} onClick={() => props.onExport('palletLabels')} />
          <ExportAction label={t(EXPORT_ITEMS.company)} onClick={props.onCompanyProfile} />
          <ExportAction label={t(EXPORT_ITEMS.share)} onClick={props.onShare} />
          <ExportAction label={t(EXPORT_ITEMS.projectJson)} onClick={props.onProjectJson} />
          <ExportAction label={t(EXPORT_ITEMS.cargoCsv)} onClick={props.onCargoCsv} />
        </div>
      </details>
      {settingsOpen ? (
        <Dialog
          title={t(SUMMARY.documentSettings)}
          onClose={() => setSettingsOpen(false)}
          footer={
            <Button variant="primary" onClick={() => setSettingsOpen(false)}>
              {t(SUMMARY.done)}
            </Button>
          }
        >
          {props.documentLanguages}
        </Dialog>
      ) : null}
    </section>
  )
}
