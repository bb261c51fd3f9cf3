// A row of joined buttons where one is on: the mode and view switches. The group carries the name;
// each segment is a button whose state (aria-pressed, or aria-checked under a radio role) says which is on.
import type { ButtonHTMLAttributes, HTMLAttributes, ReactNode } from 'react'

export interface SegmentedProps extends HTMLAttributes<HTMLDivElement> {
  /** The group's accessible name. */
  label: string
  /** sm: the compact switch of a dense tool panel, beside small buttons. */
  size?: 'md' | 'sm'
  children: ReactNode
}

export function Segmented({ label, size = 'md', className, role = 'group', children, ...rest }: SegmentedProps) {
  return (
    <div {...rest} role={role} aria-label={label} className={['segmented', size === 'sm' ? 'segmented--small' : '', className ?? ''].filter(Boolean).join(' ')}>
      {children}
    </div>
  )
}

export function Segment({ className, type = 'button', ...rest }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return <button {...rest} type={type} className={['segmented__item', className ?? ''].filter(Boolean).join(' ')} />
}
