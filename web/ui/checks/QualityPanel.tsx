// The layout quality figures of a project and a plan, with the issues and assumptions behind them.
import type { Plan, Project } from '../../engine/core/model'
import { plan_quality } from '../../engine/solvers/planQuality'
import { useFormats } from '../kit/measurements'
import { QUALITY } from './texts'
import { quality_figures, type Figure } from './view'

export function Figures({ figures }: { figures: Figure[] }) {
  return (
    <dl className="checks-figures">
      {figures.map((f) => (
        <div key={f.label} className="checks-figures__item">
          <dt>{f.label}</dt>
          <dd>{f.value}</dd>
        </div>
      ))}
    </dl>
  )
}

export function QualityPanel({ project, plan }: { project: Project; plan: Plan }) {
  const f = useFormats()
  const q = plan_quality(project, plan)
  return (
    <section className="checks-panel" aria-label={f.tr(QUALITY.title)}>
      <h3 className="checks-panel__title">{f.tr(QUALITY.title)}</h3>
      <Figures figures={quality_figures(f, q)} />
      {q.issues.length > 0 && (
        <details className="checks-details">
          <summary>
            {f.tr(QUALITY.attention)} {q.issues.length}
          </summary>
          <ul>
            {q.issues.map((i, n) => (
              <li key={n}>{f.tr(i.detail)}</li>
            ))}
          </ul>
        </details>
      )}
      <details className="checks-details">
        <summary>{f.tr(QUALITY.assumptions)}</summary>
        <ul>
          {q.assumptions.map((a) => (
            <li key={a}>{f.tr(a)}</li>
          ))}
        </ul>
      </details>
    </section>
  )
}
