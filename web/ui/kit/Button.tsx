// The page's one button: a native button of type "button" unless told otherwise, in the look its
// variant names. Every feature uses it instead of restating the button rules in its own stylesheet.
import type { ButtonHTMLAttributes, Ref } from 'react'

export type ButtonVariant = 'default' | 'primary' | 'danger' | 'ghost' | 'quiet'
export type ButtonSize = 'md' | 'sm'

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  /** default: framed; primary: the one main action of an area; danger: destroys something;
   *  ghost: frameless in toolbars and headers; quiet: frameless and muted, for secondary links. */
  variant?: ButtonVariant
  size?: ButtonSize
  ref?: Ref<HTMLButtonElement>
}

export function buttonClass(variant: ButtonVariant = 'default', size: ButtonSize = 'md', extra?: string): string {
  return ['button', variant === 'default' ? '' : `button--${variant}`, size === 'sm' ? 'button--small' : '', extra ?? ''].filter(Boolean).join(' ')
}

export function Button({ variant, size, className, type = 'button', ...rest }: ButtonProps) {
  return <button {...rest} type={type} className={buttonClass(variant, size, className)} />
}
