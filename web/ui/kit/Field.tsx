// A labelled control: the label, the control, then its hint or its error.
// With `htmlFor` the label points at the control by id and the note is a separate element (id
// `<htmlFor>-hint`, for the control's aria-describedby); without it the label wraps the control,
// which then takes its name from the label's whole text.
import type { ReactNode } from 'react'

export interface FieldProps {
  label: ReactNode
  /** The id of the control the label names. */
  htmlFor?: string
  hint?: ReactNode
  /** Shown instead of the hint, in the error colour. */
  error?: ReactNode
  /** Without `htmlFor`: the note's id, for the wrapped control's aria-describedby. */
  noteId?: string
  className?: string
  children: ReactNode
}

export function Field({ label, htmlFor, hint, error, noteId, className, children }: FieldProps) {
  const classes = ['field', className ?? ''].filter(Boolean).join(' ')
  const note = error ?? hint
  const noteClass = error ? 'field__error' : 'field__hint'
  if (htmlFor === undefined) {
    return (
      <label className={classes}>
        <span className="field__label">{label}</span>
        {children}
        {note ? (
          <span id={noteId} className={noteClass}>
            {note}
          </span>
        ) : null}
      </label>
    )
  }
  return (
    <div className={classes}>
      <label className="field__label" htmlFor={htmlFor}>
        {label}
      </label>
      {children}
      {note ? (
        <span id={`${htmlFor}-hint`} className={noteClass}>
          {note}
        </span>
      ) : null}
    </div>
  )
}
