// A button that shows only an icon. Its name is required: it becomes the accessible name and the
// tooltip, so no icon-only control reaches the page without one.
import type { ReactNode } from 'react'
import { Button, type ButtonProps } from './Button'

export interface IconButtonProps extends Omit<ButtonProps, 'aria-label' | 'children'> {
  /** The accessible name, also shown as the tooltip unless `title` says otherwise. */
  label: string
  children: ReactNode
}

export function IconButton({ label, title, variant = 'ghost', className, children, ...rest }: IconButtonProps) {
  return (
    <Button {...rest} variant={variant} aria-label={label} title={title ?? label} className={['button--icon', className ?? ''].filter(Boolean).join(' ')}>
      {children}
    </Button>
  )
}
