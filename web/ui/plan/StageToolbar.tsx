// The plan stage's toolbar: the camera views, names and dimensions on the scene, zoom, the camera
// reset, the unit scanner and full screen.

import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import { Segment, Segmented } from '../kit/Segmented'
import type { PlanViewSettings } from './PlanCard'
import { CAMERA_VIEWS } from './scene/cameraViews'

export interface StageToolbarProps {
  settings: PlanViewSettings
  onSettingsChange: (patch: Partial<PlanViewSettings>) => void
  zoom: number
  onZoom: (direction: 1 | -1) => void
  onReset: () => void
  /** The scanner's button shows only when the card is given a scan action. */
  onScan?: () => void
  canScan: boolean
  onFullScreen: () => void
}

export function StageToolbar({ settings, onSettingsChange, zoom, onZoom, onReset, onScan, canScan, onFullScreen }: StageToolbarProps) {
  const is3d = settings.mode === '3d'
  return (
    <div className="plan-card__toolbar">
      <Segmented label={t('Вид камеры')}>
        {CAMERA_VIEWS.map(({ view, label }) => (
          <Segment key={view} aria-pressed={is3d && settings.view === view} disabled={!is3d} onClick={() => onSettingsChange({ view })}>
            {t(label)}
          </Segment>
        ))}
      </Segmented>
      <div className="plan-card__actions">
        <Button aria-pressed={settings.labels} title={t('Показать названия')} onClick={() => onSettingsChange({ labels: !settings.labels })}>
          {t('Названия грузов')}
        </Button>
        <Button aria-pressed={settings.measure} title={t('Размеры контейнера')} onClick={() => onSettingsChange({ measure: !settings.measure })}>
          {t('Показать размеры')}
        </Button>
        <IconButton variant="default" disabled={!is3d || zoom >= 3} label={t('Приблизить')} onClick={() => onZoom(1)}>
          +
        </IconButton>
        <IconButton variant="default" disabled={!is3d || zoom <= 0.5} label={t('Отдалить')} onClick={() => onZoom(-1)}>
          −
        </IconButton>
        <Button title={t('Сбросить вид')} onClick={onReset}>
          {t('Сбросить камеру')}
        </Button>
        {onScan && (
          <Button disabled={!canScan} onClick={onScan}>
            {t('Сканировать код')}
          </Button>
        )}
        <Button onClick={onFullScreen}>{t('Полный экран')}</Button>
      </div>
    </div>
  )
}
