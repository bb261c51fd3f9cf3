// The one modal frame of the planner's dialogs: a dialog element shown while mounted, a header
// with the title that labels it and a close button, Escape and backdrop clicks that ask the
// dialog's own close action, focus kept inside while open and given back when it goes.
import { X } from 'lucide-react'
import { useEffect, useId, useRef, useState, type ReactNode } from 'react'
import { t } from '../../engine/i18n'
import { Button } from './Button'
import { IconButton } from './IconButton'

export interface DialogProps {
  title: string
  /** Asked on Escape, a backdrop click and the close button; the dialog decides whether it closes. */
  onClose: () => void
  wide?: boolean
  /** An alert dialog: a question the user must answer before going on. */
  alert?: boolean
  /** Marks the dialog busy while its action runs. */
  busy?: boolean
  /**
   * The dialog holds typed changes it has not saved: Escape, a backdrop click or the close button then
   * ask before `onClose` throws them away (a stray click beside the dialog must not). The dialog's own
   * Cancel calls `onClose` itself and closes at once.
   */
  unsaved?: boolean
  footer?: ReactNode
  /** A class of the feature's own, for rules scoped to its dialogs. */
  className?: string
  children: ReactNode
}

/** An enabled, visible text entry or choice in the dialog's body. */
const FIRST_FIELD = ['input:not([type="hidden"]):not([type="file"])', 'select', 'textarea']
  .map((field) => `.dialog__body ${field}:not(:disabled):not([hidden])`)
  .join(', ')

export function Dialog({ title, onClose, wide = false, alert = false, busy = false, unsaved = false, footer, className, children }: DialogProps) {
  const ref = useRef<HTMLDialogElement>(null)
  const titleId = useId()
  const questionId = useId()
  const [asking, setAsking] = useState(false)
  const closeRef = useRef(onClose)
  // Every way out but the dialog's own buttons comes here.
  closeRef.current = unsaved ? () => setAsking(true) : onClose
  const question = asking && unsaved

  useEffect(() => {
    const dialog = ref.current
    if (!dialog) return
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null
    // showModal makes the rest of the page inert, which keeps Tab inside the dialog.
    if (!dialog.open) dialog.showModal()
    // showModal focuses the first focusable element, which is the header's close button: a user who
    // types at once would lose the keystrokes. The dialog's own choice wins, else its first field.
    const autofocus = dialog.querySelector<HTMLElement>('[autofocus], [data-autofocus]') ?? dialog.querySelector<HTMLElement>(FIRST_FIELD)
    autofocus?.focus()
    return () => {
      if (dialog.open) dialog.close()
      // Give focus back only when nothing else took it: the opener must still be in the page,
      // outside any other dialog, and focus must have fallen back to the body.
      queueMicrotask(() => {
        if (!opener || !opener.isConnected || opener.closest('dialog')) return
        if (document.activeElement && document.activeElement !== document.body) return
        opener.focus()
      })
    }
  }, [])

  return (
    <dialog
      ref={ref}
      className={['dialog', wide ? 'dialog--wide' : '', className ?? ''].filter(Boolean).join(' ')}
      aria-labelledby={titleId}
      {...(alert ? { role: 'alertdialog' } : {})}
      {...(busy ? { 'aria-busy': true } : {})}
      onCancel={(event) => {
        // A file input's chooser dismissed inside the dialog sends its own cancel, which bubbles up
        // to here: that is no request to close the dialog.
        if (event.target !== event.currentTarget) return
        // Escape: the element would close itself; the dialog's owner decides instead.
        event.preventDefault()
        closeRef.current()
      }}
      onMouseDown={(event) => {
        const dialog = ref.current
        if (!dialog || event.target !== dialog) return
        const r = dialog.getBoundingClientRect()
        const outside = event.clientX < r.left || event.clientX > r.right || event.clientY < r.top || event.clientY > r.bottom
        if (outside) closeRef.current()
      }}
    >
      <div className="dialog__frame">
        <header className="dialog__header">
          <h2 id={titleId} className="dialog__title">
            {title}
          </h2>
          <IconButton label={t('Закрыть')} onClick={() => closeRef.current()}>
            <X size={16} aria-hidden="true" />
          </IconButton>
        </header>
        <div className="dialog__body">{children}</div>
        {question ? (
          <div className="dialog__question" role="alert" aria-labelledby={questionId}>
            <p id={questionId}>{t('Введённые изменения не сохранены. Закрыть без сохранения?')}</p>
            <Button autoFocus onClick={() => setAsking(false)}>
              {t('Продолжить редактирование')}
            </Button>
            <Button variant="danger" onClick={onClose}>
              {t('Закрыть без сохранения')}
            </Button>
          </div>
        ) : footer ? (
          <footer className="dialog__footer">{footer}</footer>
        ) : null}
      </div>
    </dialog>
  )
}
