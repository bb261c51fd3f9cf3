// The plan card's header: its title with the shown mode, the 3D editor's toggle and the 3D / top switch.

import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Segment, Segmented } from '../kit/Segmented'
import type { PlanEditorSlot, PlanMode } from './PlanCard'

export interface PlanCardHeaderProps {
  is3d: boolean
  editor: PlanEditorSlot
  onMode: (mode: PlanMode) => void
}

export function PlanCardHeader({ is3d, editor, onMode }: PlanCardHeaderProps) {
  return (
    <header className="plan-card__header">
      <h2 className="plan-card__title">
        {t('План размещения')} <span className="plan-card__tag">{is3d ? t('3D') : t('2D')}</span>
      </h2>
      <div className="plan-card__header-actions">
        <Button aria-pressed={editor.open} disabled={editor.disabled} onClick={editor.onToggle}>
          {t('3D-редактор')}
        </Button>
        <Segmented label={t('Режим показа')}>
          <Segment aria-pressed={is3d} onClick={() => onMode('3d')}>
            {t('3D')}
          </Segment>
          <Segment aria-pressed={!is3d} onClick={() => onMode('plan')}>
            {t('Сверху')}
          </Segment>
        </Segmented>
      </div>
    </header>
  )
}
