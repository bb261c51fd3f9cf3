// A data table in the kit's look: a quiet header, ruled rows and tabular figures.
import type { TableHTMLAttributes } from 'react'

export interface TableProps extends TableHTMLAttributes<HTMLTableElement> {
  /** Rows highlight under the pointer. */
  interactive?: boolean
}

export function Table({ interactive = false, className, ...rest }: TableProps) {
  return <table {...rest} className={['table', interactive ? 'table--interactive' : '', className ?? ''].filter(Boolean).join(' ')} />
}
