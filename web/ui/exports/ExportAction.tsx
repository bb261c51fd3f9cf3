// One export entry: a button named by its title and described by its hint.
import { useId } from 'react'
import './exports.css'
import { Button } from '../kit/Button'

export interface ExportActionProps {
  label: string
  hint?: string
  disabled?: boolean
  primary?: boolean
  onClick: () => void
}

export function ExportAction({ label, hint, disabled = false, primary = false, onClick }: ExportActionProps) {
  const labelId = useId()
  const hintId = useId()
  return (
    <Button
      variant={primary ? 'primary' : 'default'}
      className="export-action"
      aria-labelledby={labelId}
      aria-describedby={hint ? hintId : undefined}
      disabled={disabled}
      onClick={onClick}
    >
      <span id={labelId} className="export-action__label">
        {label}
      </span>
      {hint ? (
        <span id={hintId} className="export-action__hint">
          {hint}
        </span>
      ) : null}
    </Button>
  )
}
