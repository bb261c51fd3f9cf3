// A labelled control: the label, the control, then its hint or its error.
// With `htmlFor` the label points at the control by id and the note is a separate element (id
// `<htmlFor>-hint`, for the control's aria-describedby); without it the label wraps the control,
// which then takes its name from the label's whole text.
import type { ReactNode } from 'react'
import { FieldText } from './FieldText'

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
  const noteKind = error ? 'error' : 'hint'
  if (htmlFor === undefined) {
    return (
      <label className={classes}>
        <FieldText kind="label" as="span">
          {label}
        </FieldText>
        {children}
        {note ? (
          <FieldText kind={noteKind} as="span" id={noteId}>
            {note}
          </FieldText>
        ) : null}
      </label>
    )
  }
  return (
    <div className={classes}>
      <FieldText kind="label" as="label" htmlFor={htmlFor}>
        {label}
      </FieldText>
      {children}
      {note ? (
        <FieldText kind={noteKind} as="span" id={`${htmlFor}-hint`}>
          {note}
        </FieldText>
      ) : null}
    </div>
  )
}
