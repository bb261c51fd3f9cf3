// The editor's camera toolbar: the grid badge, the camera views, zoom and the camera reset.

import type { ViewKind } from '../../../engine/core/model'
import { t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import { Segment, Segmented } from '../../kit/Segmented'
import { CAMERA_VIEWS } from '../scene/cameraViews'

export interface EditorToolbarProps {
  /** The grid step as shown, in the user's unit. */
  grid: string
  view: ViewKind
  onView: (view: ViewKind) => void
  zoom: number
  onZoom: (direction: 1 | -1) => void
  onReset: () => void
}

export function EditorToolbar({ grid, view, onView, zoom, onZoom, onReset }: EditorToolbarProps) {
  return (
    <div className="editor-panel__toolbar">
      <span className="editor-panel__badge">{grid}</span>
      <Segmented size="sm" label={t('Вид камеры')}>
        {CAMERA_VIEWS.map((v) => (
          <Segment key={v.view} aria-pressed={view === v.view} onClick={() => onView(v.view)}>
            {t(v.label)}
          </Segment>
        ))}
      </Segmented>
      <Button size="sm" onClick={() => onZoom(1)} disabled={zoom >= 3}>
        {t('Приблизить')}
      </Button>
      <Button size="sm" onClick={() => onZoom(-1)} disabled={zoom <= 0.5}>
        {t('Отдалить')}
      </Button>
      <Button size="sm" onClick={onReset}>
        {t('Сбросить камеру')}
      </Button>
    </div>
  )
}
