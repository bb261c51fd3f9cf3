// The notes below the planner: what the plan still lacks, the centre of gravity of the shown
// container against the floor centre, and the caption with the program's version.

import { container_figures } from '../../engine/core/geometry'
import type { Plan, Project } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'
import { container_placements, type PlanStatus } from './planCardModel'
import { Button } from '../kit/Button'

export interface PlanNotesProps {
  project: Project
  plan: Plan | undefined
  status: PlanStatus
  container: number
  onViewChecks: () => void
  /** The program's version as the shell reports it. */
  version: string
}

export const PRODUCT_NAME = 'Stowra'

export function PlanNotes({ project, plan, status, container, onViewChecks, version }: PlanNotesProps) {
  const m = useMeasurements(project.unitSystem)
  const current = status === 'current'
  const placements = container_placements(plan, current, container)
  const figures = container_figures(project, placements, container)
  const unknown = project.cargo.reduce((n, r) => n + (r.weight === null ? r.quantity : 0), 0)
  const body = container_body(project, container)
  const title = unknown > 0 ? t('Вес ещё нужно уточнить') : current ? t('Геометрия рассчитана. Проверьте условия перевозки.') : status === 'stale' ? t('План требует пересчёта') : t('Расчёта ещё нет.')
  const text =
    unknown > 0
      ? t('{p0} мест без веса. Заполнение по объёму доступно; общий вес и центр тяжести пока неизвестны.', { p0: unknown })
      : t('Перед фактической загрузкой проверьте допустимую нагрузку на упаковку и крепление.')
  const c = current ? figures.center : null
  return (
    <div className="plan-notes">
      <div className="plan-notes__note">
        <div>
          <strong>{title}</strong>
          <p>{text}</p>
        </div>
        <Button onClick={onViewChecks}>
          {t('Посмотреть проверку')}
        </Button>
      </div>
      {c && (
        <p className="plan-notes__cg">
          {m.text(
            'Расчётный центр тяжести груза в контейнере {p0}: X {p1} · Y {p2} · Z {p3} см. Цель по полу: {p4} / {p5} см; отклонение {p6} см. Для мест без заданного центра тяжести принимается равномерная плотность.',
            {
              p0: container + 1,
              p1: m.n(c.x, 'length', 1),
              p2: m.n(c.y, 'length', 1),
              p3: m.n(c.z, 'length', 1),
              p4: m.n(body.length / 2, 'length', 1),
              p5: m.n(body.width / 2, 'length', 1),
              p6: m.n(Math.hypot(c.x - body.length / 2, c.y - body.width / 2), 'length', 1),
            },
          )}
        </p>
      )}
      <p className="plan-notes__caption">
        {t('Меньше пустого места. Больше ясности в каждой загрузке.')}{' '}
        <span className="plan-notes__version">
          {PRODUCT_NAME} v{version}
        </span>
      </p>
    </div>
  )
}
