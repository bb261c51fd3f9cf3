// A plain drop-down choice in the kit's look; the caller gives its options and, through a Field, its label.
import type { Ref, SelectHTMLAttributes } from 'react'

export interface SelectProps extends SelectHTMLAttributes<HTMLSelectElement> {
  ref?: Ref<HTMLSelectElement>
}

export function Select({ className, ...rest }: SelectProps) {
  return <select {...rest} className={['select', className ?? ''].filter(Boolean).join(' ')} />
}
