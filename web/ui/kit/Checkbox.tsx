// A check box or a radio button with its label beside it, and under the label an optional hint; the
// whole line is the control's label, so a click anywhere on it toggles the box.
import type { InputHTMLAttributes, ReactNode, Ref } from 'react'
import { FieldText } from './FieldText'

export interface CheckboxProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'className'> {
  /** radio: one choice of a group that shares a name. */
  type?: 'checkbox' | 'radio'
  label: ReactNode
  hint?: ReactNode
  /** A class of the caller's for the line, to place it. */
  className?: string
  ref?: Ref<HTMLInputElement>
}

export function Checkbox({ type = 'checkbox', label, hint, className, ...input }: CheckboxProps) {
  return (
    <label className={['checkbox', className ?? ''].filter(Boolean).join(' ')}>
      <input {...input} type={type} />
      {hint === undefined ? (
        <span>{label}</span>
      ) : (
        <span>
          <FieldText kind="label" as="span">
            {label}
          </FieldText>
          <FieldText kind="hint" as="span">
            {hint}
          </FieldText>
        </span>
      )}
    </label>
  )
}
