// The texts of a control that stands outside a Field: the label of a group of controls, a hint line, or
// an error line in the error colour. The caller picks the element, so that a legend or a label keeps
// its meaning for the controls it names.
import type { HTMLAttributes, ReactNode } from 'react'

export type FieldTextKind = 'label' | 'hint' | 'error'

export interface FieldTextProps extends HTMLAttributes<HTMLElement> {
  kind: FieldTextKind
  as?: 'p' | 'span' | 'label' | 'legend'
  /** With `as="label"`: the id of the control it names. */
  htmlFor?: string
  children: ReactNode
}

export function FieldText({ kind, as: Tag = 'p', className, children, ...rest }: FieldTextProps) {
  return (
    <Tag {...rest} className={[`field__${kind}`, className ?? ''].filter(Boolean).join(' ')}>
      {children}
    </Tag>
  )
}
