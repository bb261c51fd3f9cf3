// The draft's check line and its commands: place the add draft; apply, remove or pin the moved unit;
// cancel a draft in progress.

import type { EditPreview } from '../../../engine/core/editor'
import type { Placement } from '../../../engine/core/model'
import { t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import { Notice } from '../../kit/Notice'
import type { EditorMode } from './editorRules'

export interface DraftActionsProps {
  mode: EditorMode
  stateLine: string
  preview: EditPreview | null
  removal: EditPreview | null
  selected: Placement | null
  locked: boolean
  disabled: boolean
  /** The preview shown waits for the keys being typed: the fields, not it, decide what is applied. */
  typing: boolean
  hasDraft: boolean
  onPlace: () => void
  onApplyMove: () => void
  onRemove: () => void
  onPin: (placement: Placement) => void
  onCancel: () => void
}

export function DraftActions({ mode, stateLine, preview, removal, selected, locked, disabled, typing, hasDraft, ...on }: DraftActionsProps) {
  // While the keys are being typed the preview shown is an earlier one: a press then applies what the fields
  // say (the check line tells when that does not fit), instead of meeting a button that waits for a pause.
  const settled = !typing
  return (
    <div className="editor-panel__commands">
      <p className="editor-panel__state" role="status">
        {stateLine}
      </p>
      {mode === 'add' ? (
        <Button variant="primary" size="sm" onClick={on.onPlace} disabled={disabled || (settled && !preview?.valid)}>
          {t('Поставить груз')}
        </Button>
      ) : (
        <>
          <Button variant="primary" size="sm" onClick={on.onApplyMove} disabled={disabled || locked || (settled && (!preview?.valid || !preview.changed))}>
            {t('Применить положение')}
          </Button>
          <Button size="sm" onClick={on.onRemove} disabled={disabled || locked || !removal?.valid} title={removal?.error ? t(removal.error) : t('Вернуть груз в список')}>
            {t('Убрать груз')}
          </Button>
          {!locked && removal?.error && (
            <Notice tone="error" as="p">
              {t(removal.error)}
            </Notice>
          )}
          {selected && (
            <Button size="sm" onClick={() => on.onPin(selected)}>
              {locked ? t('Снять крепление.') : t('Закрепить')}
            </Button>
          )}
        </>
      )}
      {hasDraft && (
        <Button size="sm" onClick={on.onCancel}>
          {t('Отменить перемещение')}
        </Button>
      )}
    </div>
  )
}
