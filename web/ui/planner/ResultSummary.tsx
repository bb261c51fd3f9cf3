// The simple experience's result card: what the calculation gave and what needs attention, with the
// exports placed below it.
import { AlertTriangle } from 'lucide-react'
import { useId, useMemo, type ReactNode } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import type { PlanDisplayStatus } from '../../session/calculation/planStatus'
import { Button } from '../kit/Button'
import { useFormats } from '../kit/measurements'
import { Notice } from '../kit/Notice'
import type { ProjectFigures } from './projectFigures'
import { result_summary } from './summaryModel'
import { SUMMARY } from './texts'
import './planner.css'

export interface ResultSummaryProps {
  project: Project
  plan: Plan | undefined
  /** From `plan_display_status`. */
  display: PlanDisplayStatus
  /** From `project_figures`. */
  figures: ProjectFigures
  onShowChecks: () => void
  /** The exports of the plan, closing the card. */
  exports?: ReactNode
}

export function ResultSummary(props: ResultSummaryProps) {
  const { project, plan, display, figures } = props
  const f = useFormats(props.project.unitSystem)
  const titleId = useId()
  const model = useMemo(() => result_summary(f, { project, plan, display, figures }), [f, project, plan, display, figures])
  return (
    <section className="planner-summary" aria-labelledby={titleId}>
      <h2 id={titleId} className="planner-summary__title" data-attention={model.attention}>
        {display === 'calculating' ? <span className="spinner" aria-hidden="true" /> : null}
        {model.title}
      </h2>
      {model.facts.length > 0 ? (
        <dl className="planner-summary__facts">
          {model.facts.map((fact) => (
            <div key={fact.label} className="planner-summary__fact">
              <dt>{fact.label}</dt>
              <dd>{fact.value}</dd>
            </div>
          ))}
        </dl>
      ) : null}
      {model.warnings.length > 0 ? (
        <ul className="planner-summary__warnings">
          {model.warnings.map((warning) => (
            <Notice as="li" key={warning} tone="warning" className="planner-summary__warning" icon={<AlertTriangle size={14} aria-hidden="true" />}>
              {warning}
            </Notice>
          ))}
        </ul>
      ) : null}
      {model.issues.length > 0 ? (
        <details className="planner-summary__issues">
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
      <p className="planner-summary__note">{t(SUMMARY.note)}</p>
      <Button variant="ghost" className="planner-summary__checks" onClick={props.onShowChecks}>
        {t(SUMMARY.showChecks)}
      </Button>
      {props.exports}
    </section>
  )
}
