// The editor's header: its title, a line on the current mode, and the history, size and close buttons.

import { t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import type { EditorMode } from './editorRules'

export interface EditorHeaderProps {
  mode: EditorMode
  expanded: boolean
  onExpandedChange: (expanded: boolean) => void
  onUndo: () => void
  onRedo: () => void
  canUndo: boolean
  canRedo: boolean
  onClose: () => void
}

export function EditorHeader({ mode, expanded, onExpandedChange, onUndo, onRedo, canUndo, canRedo, onClose }: EditorHeaderProps) {
  return (
    <header className="editor-panel__header">
      <div>
        <p className="editor-panel__eyebrow">{t('СОБЕРИТЕ ЗАГРУЗКУ')}</p>
        <h2 className="editor-panel__title">{t('3D-редактор')}</h2>
        <p className="editor-panel__intro">
          {mode === 'add' ? t('Выберите груз и ставьте блоки на пол или рядом с другим грузом.') : t('Перемещайте груз как блоки. Все размеры соответствуют масштабу.')}
        </p>
      </div>
      <div className="editor-panel__actions">
        <Button size="sm" onClick={onUndo} disabled={!canUndo}>
          {t('Отменить изменение')}
        </Button>
        <Button size="sm" onClick={onRedo} disabled={!canRedo}>
          {t('Повторить изменение')}
        </Button>
        <Button size="sm" onClick={() => onExpandedChange(!expanded)} aria-pressed={expanded}>
          {expanded ? t('Свернуть редактор') : t('Развернуть редактор')}
        </Button>
        <Button size="sm" onClick={onClose}>
          {t('Закрыть 3D-редактор')}
        </Button>
      </div>
    </header>
  )
}
