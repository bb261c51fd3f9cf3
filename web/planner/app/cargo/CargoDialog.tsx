// A minimal modal frame for the cargo dialogs until the planner's shared dialog frame is wired in:
// a native modal dialog (focus stays inside, Escape closes), a title, a body and a footer.
import { useEffect, useId, useRef, type ReactNode } from 'react'
import { X } from 'lucide-react'
import { t } from '../../i18n'

export interface CargoDialogProps {
  readonly title: string
  readonly onClose: () => void
  readonly wide?: boolean
  readonly footer?: ReactNode
  readonly children: ReactNode
  readonly className?: string
}

export function CargoDialog({ title, onClose, wide, footer, children, className }: CargoDialogProps) {
  const ref = useRef<HTMLDialogElement>(null)
  const titleId = useId()
  useEffect(() => {
    const dialog = ref.current
    if (dialog && !dialog.open) dialog.showModal()
    return () => dialog?.close()
  }, [])
  return (
    <dialog
      ref={ref}
      className={`cargo-dialog${wide ? ' cargo-dialog--wide' : ''}${className ? ` ${className}` : ''}`}
      aria-labelledby={titleId}
      onCancel={(event) => {
        event.preventDefault()
        onClose()
      }}
    >
      <header className="cargo-dialog__head">
        <h2 id={titleId}>{title}</h2>
        <button type="button" className="cargo-icon-button" aria-label={t('Закрыть')} title={t('Закрыть')} onClick={onClose}>
          <X size={16} aria-hidden />
        </button>
      </header>
      <div className="cargo-dialog__body">{children}</div>
      {footer ? <footer className="cargo-dialog__foot">{footer}</footer> : null}
    </dialog>
  )
}
