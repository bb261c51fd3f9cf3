// The shown container's figures: fill, cargo volume and weight, and the share of the payload used.

import type { ContainerFigures } from '../../engine/core/geometry'
import { number_locale, percent_text } from '../../engine/core/units'
import { t } from '../../engine/i18n'
import type { Measurements } from '../kit/measurements'
import { useLanguage } from '../kit/useLanguage'

export interface PlanFiguresProps {
  figures: ContainerFigures
  /** The fill shows only for a current plan. */
  current: boolean
  experience: 'simple' | 'full'
  m: Measurements
}

export function PlanFigures({ figures, current, experience, m }: PlanFiguresProps) {
  const locale = number_locale(useLanguage())
  return (
    <dl className="plan-card__figures">
      <div>
        <dt>{t('Заполнение')}</dt>
        <dd>{current ? `${percent_text(figures.fill, locale)} %` : '—'}</dd>
      </div>
      <div>
        <dt>{t('Объём груза')}</dt>
        <dd>
          {m.n(figures.volume, 'volume', 2)} {m.u('volume')}
        </dd>
      </div>
      <div>
        <dt>{t('Вес груза')}</dt>
        <dd>{figures.unknown > 0 ? t('Не задан') : `${m.n(figures.mass, 'mass', 1)} ${m.u('mass')}`}</dd>
      </div>
      <div>
        <dt>{t('По весу')}</dt>
        <dd>
          {figures.weightFill === null
            ? '—'
            : experience === 'simple'
              ? t('{p0} % от грузоподъёмности', { p0: percent_text(figures.weightFill, locale) })
              : t('{p0} % грузоподъёмности', { p0: percent_text(figures.weightFill, locale) })}
        </dd>
      </div>
    </dl>
  )
}
