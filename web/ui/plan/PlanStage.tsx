// The plan card's stage: the shown container in 3D or from above, the overlay while the plan is not
// current, the toolbar under it, the placed-unit list of the full experience and the mouse hint.

import { useRef } from 'react'
import type { Equipment, Placement, Project } from '../../engine/core/model'
import { msg, t, translate_current } from '../../engine/i18n'
import { Button } from '../kit/Button'
import type { Measurements } from '../kit/measurements'
import { PlanView, type PlanViewProps } from '../kit/PlanView'
import type { PlanSelection } from './PlanCard'
import type { OverlayTexts } from './planCardModel'
import { LazyScene } from './scene/LazyScene'
import { PlacedUnitSelector } from './scene/PlacedUnitSelector'
import type { SceneCommand } from './scene/sceneCommand'
import { StageToolbar, type StageToolbarProps } from './StageToolbar'

export interface PlanStageProps extends Omit<StageToolbarProps, 'onFullScreen'> {
  project: Project
  body: Equipment
  /** The units drawn at the shown step. */
  drawn: Placement[]
  center: PlanViewProps['center']
  selection: PlanSelection
  onSelect: (placement: Placement | null) => void
  experience: 'simple' | 'full'
  command: SceneCommand | null
  overlay: OverlayTexts | null
  canPlaceManually: boolean
  onCalculate: () => void
  onPlaceManually: () => void
  onNotice: (text: string) => void
  m: Measurements
}

export function PlanStage({ project, body, drawn, center, selection, onSelect, experience, command, overlay, m, ...props }: PlanStageProps) {
  const stage = useRef<HTMLDivElement>(null)
  const { settings } = props
  const is3d = settings.mode === '3d'
  const firstPerson = is3d && settings.view === 'firstPerson'

  const toggleFullScreen = async () => {
    const el = stage.current
    try {
      if (document.fullscreenElement) await document.exitFullscreen()
      else if (el?.requestFullscreen) await el.requestFullscreen()
      else throw new Error('no full screen')
    } catch {
      props.onNotice(t('Полноэкранный режим недоступен в этом браузере'))
    }
  }

  const planView = (
    <PlanView
      equipment={body}
      cargo={project.cargo}
      placements={drawn}
      selected={selection.unitId}
      selectedCargo={selection.cargoId}
      onSelect={onSelect}
      labels={settings.labels}
      unitSystem={m.system}
      center={center}
    />
  )

  return (
    <div className="plan-card__stage" ref={stage}>
      <div className="plan-card__stage-line">
        <span>
          {translate_current(body.name)} · {m.n(body.length, 'length', 1)} × {m.n(body.width, 'length', 1)} × {m.n(body.height, 'length', 1)} {m.u('length')}
        </span>
        <span>{t('{p0} мест', { p0: drawn.length })}</span>
      </div>
      <div className="plan-card__view">
        {is3d ? (
          <LazyScene
            loading={msg('Загружаем 3D…')}
            equipment={body}
            cargo={project.cargo}
            placements={drawn}
            selected={selection.unitId}
            selectedCargo={selection.cargoId}
            onSelect={onSelect}
            view={settings.view}
            labels={settings.labels}
            measure={settings.measure}
            command={command}
            zoom={props.zoom}
            unitSystem={m.system}
            unitSelector={experience === 'full'}
            fallback={planView}
          />
        ) : (
          planView
        )}
        {overlay && (
          <div className="plan-card__overlay" role="status">
            {overlay.spinner && <span className="plan-card__spinner" aria-hidden="true" />}
            <strong>{t(overlay.title)}</strong>
            <p>{t(overlay.text)}</p>
            {overlay.actions && (
              <div className="plan-card__overlay-actions">
                <Button variant="primary" onClick={props.onCalculate}>
                  {t('Рассчитать загрузку')}
                </Button>
                <Button disabled={!props.canPlaceManually} onClick={props.onPlaceManually}>
                  {t('Разместить груз вручную')}
                </Button>
              </div>
            )}
          </div>
        )}
      </div>

      <StageToolbar
        settings={settings}
        onSettingsChange={props.onSettingsChange}
        zoom={props.zoom}
        onZoom={props.onZoom}
        onReset={props.onReset}
        onScan={props.onScan}
        canScan={props.canScan}
        onFullScreen={() => void toggleFullScreen()}
      />
      {!is3d && experience === 'full' && <PlacedUnitSelector cargo={project.cargo} placements={drawn} selected={selection.unitId} onSelect={onSelect} />}
      <p className="plan-card__hint">
        {firstPerson
          ? t('WASD — движение · Q/E — высота · правая кнопка — обзор')
          : is3d
            ? t('Перетаскивайте мышью · колесо — масштаб · нажмите на груз')
            : t('Нажмите на место, чтобы увидеть детали · верхние грузы показаны поверх нижних')}
      </p>
    </div>
  )
}
