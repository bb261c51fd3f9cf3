// A modal frame on the native <dialog>: focus stays inside, Escape closes through onClose.
import { useEffect, useRef, type ReactNode } from 'react'

export function ModalFrame({ title, onClose, children, footer }: { title: string; onClose: () => void; children: ReactNode; footer: ReactNode }) {
  const ref = useRef<HTMLDialogElement>(null)
  useEffect(() => {
    const dialog = ref.current
    if (dialog && !dialog.open) dialog.showModal()
    return () => dialog?.close()
  }, [])
  return (
    <dialog
      ref={ref}
      className="checks-dialog"
      aria-label={title}
      onCancel={(e) => {
        e.preventDefault()
        onClose()
      }}
    >
      <div className="checks-dialog__body">
        <h2 className="checks-heading">{title}</h2>
        {children}
      </div>
      <div className="checks-dialog__footer">{footer}</div>
    </dialog>
  )
}
