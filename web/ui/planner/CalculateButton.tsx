// The main calculate action; while a run holds the worker it stops that run instead.
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { CalculateButton as CalculateButtonState } from '../../session/calculation/planStatus'
import './planner.css'
import { Button } from '../kit/Button'

export interface CalculateButtonProps {
  /** From `calculate_button` (project, stored plan, run state, can_edit). */
  state: CalculateButtonState
  onCalculate: () => void
  /** Stops the running calculation or search without a notice. */
  onCancel: () => void
}

export function CalculateButton({ state, onCalculate, onCancel }: CalculateButtonProps) {
  useLanguage()
  const cancel = state.action === 'cancel'
  return (
    <Button
      variant={cancel ? 'default' : 'primary'}
      className="planner-calculate"
      disabled={state.disabled}
      data-action={state.action}
      onClick={cancel ? onCancel : onCalculate}
    >
      {cancel ? <span className="spinner" aria-hidden="true" /> : null}
      {t(state.label)}
    </Button>
  )
}
