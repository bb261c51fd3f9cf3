// The plan card's container tabs: one per container of the project, with its placed units once the
// plan is current.

import type { Plan, Project } from '../../engine/core/model'
import { container_body, containerCount } from '../../engine/core/records'
import { t, translate_current } from '../../engine/i18n'
import { body_kind, container_tab_suffix } from './planCardModel'

export interface ContainerTabsProps {
  project: Project
  /** The plan whose units the tabs count; none while it is not current. */
  plan: Plan | undefined
  container: number
  onChoose: (index: number) => void
}

export function ContainerTabs({ project, plan, container, onChoose }: ContainerTabsProps) {
  return (
    <div className="plan-card__tabs" role="tablist" aria-label={t('Контейнеры')}>
      {Array.from({ length: containerCount(project) }, (_, i) => {
        const b = container_body(project, i)
        const placed = plan ? plan.placements.filter((p) => p.container === i).length : null
        return (
          <button key={i} type="button" role="tab" aria-selected={i === container} className="plan-card__tab" onClick={() => onChoose(i)}>
            {translate_current(body_kind(b))} {container_tab_suffix(i, b)}
            {placed !== null && <span className="plan-card__tab-count">{placed}</span>}
          </button>
        )
      })}
    </div>
  )
}
