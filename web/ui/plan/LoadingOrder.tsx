// The loading order: the shown step out of the container's units, play and pause, stepping one place
// back or on, the step slider, "all", and the line on the unit the step shows.

import type { CargoRow, Placement } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import type { ShownStep } from './playback'

export interface LoadingOrderProps {
  current: boolean
  unitCount: number
  /** The shown step's number, 0 before the first unit. */
  shown: number
  step: ShownStep
  playing: boolean
  /** The units each tick adds when there are many. */
  group: number
  shownUnit: Placement | undefined
  shownRow: CargoRow | undefined
  onTogglePlay: () => void
  onMove: (delta: number) => void
  onSlide: (step: number) => void
  onAll: () => void
}

export function LoadingOrder({ current, unitCount, shown, step, playing, group, shownUnit, shownRow, ...on }: LoadingOrderProps) {
  return (
    <section className="plan-card__loading-order" aria-label={t('Порядок загрузки')}>
      <div className="plan-card__loading-head">
        <h3>{t('Порядок загрузки')}</h3>
        <span>{current ? t('{p0} / {p1} мест', { p0: shown, p1: unitCount }) : t('После расчёта')}</span>
        {group > 1 && <span className="plan-card__group-hint">{t('Воспроизведение группами по {p0} мест', { p0: group })}</span>}
      </div>
      <div className="plan-card__playback">
        <Button onClick={on.onTogglePlay} disabled={unitCount === 0}>
          {playing ? t('Пауза загрузки') : t('Воспроизвести загрузку')}
        </Button>
        <IconButton variant="default" label={t('Предыдущее место')} disabled={unitCount === 0} onClick={() => on.onMove(-1)}>
          ‹
        </IconButton>
        <input
          type="range"
          className="plan-card__slider"
          aria-label={t('Шаг загрузки')}
          min={0}
          max={Math.max(1, unitCount)}
          value={shown}
          disabled={unitCount === 0}
          onChange={(e) => on.onSlide(Number(e.target.value))}
        />
        <IconButton variant="default" label={t('Следующее место')} disabled={unitCount === 0} onClick={() => on.onMove(1)}>
          ›
        </IconButton>
        <Button aria-pressed={step === 'all'} onClick={on.onAll}>
          {t('Все')}
        </Button>
      </div>
      {shownUnit && shownRow && (
        <p className="plan-card__step-info">
          <strong>#{shownUnit.step}</strong> {shownRow.name} · {shownUnit.z < 0.001 ? t('на полу') : t('на опору')}
        </p>
      )}
    </section>
  )
}
