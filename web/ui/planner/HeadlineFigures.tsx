// The four headline cards of the full experience: units, volume, transport and volume fill.
import type { Plan, Project } from '../../engine/core/model'
import { useFormats } from '../kit/measurements'
import { headline_figures } from './headlineCards'
import type { ProjectFigures } from './projectFigures'
import './planner.css'

export interface HeadlineFiguresProps {
  project: Project
  /** The stored plan; the fill card shows it only when it is current. */
  plan: Plan | undefined
  /** From `project_figures`. */
  figures: ProjectFigures
}

export function HeadlineFigures({ project, plan, figures }: HeadlineFiguresProps) {
  const f = useFormats(project.unitSystem ?? 'metric')
  return (
    <div className="planner-figures">
      {headline_figures(f, project, plan, figures).map((card) => (
        <section key={card.label} className="planner-figure" aria-label={card.label}>
          <span className="planner-figure__label">{card.label}</span>
          <span className="planner-figure__value">
            {card.value}
            {card.unit ? <span className="planner-figure__unit"> {card.unit}</span> : null}
          </span>
          {card.progress !== undefined ? (
            <span className="planner-figure__bar" role="progressbar" aria-label={card.label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(card.progress)}>
              <span className="planner-figure__fill" style={{ inlineSize: `${card.progress}%` }} />
            </span>
          ) : null}
          <span className="planner-figure__detail">{card.detail}</span>
        </section>
      ))}
    </div>
  )
}
