// A data table in the kit's look: a quiet header, ruled rows and tabular figures.
import type { ReactNode, TableHTMLAttributes } from 'react'

export interface TableProps extends TableHTMLAttributes<HTMLTableElement> {
  /** Rows highlight under the pointer. */
  interactive?: boolean
}

export function Table({ interactive = false, className, ...rest }: TableProps) {
  return <table {...rest} className={['table', interactive ? 'table--interactive' : '', className ?? ''].filter(Boolean).join(' ')} />
}

/** The header row of a table whose columns are named, one header cell per name. */
export function TableHead({ columns }: { columns: readonly ReactNode[] }) {
  return (
    <thead>
      <tr>
        {columns.map((c, i) => (
          <th key={i} scope="col">
            {c}
          </th>
        ))}
      </tr>
    </thead>
  )
}
