// An inline notice in one of four tones. The caller picks the role: an error the user must see at
// once is an alert; other notices stay plain text unless they announce a change.
import type { HTMLAttributes, ReactNode } from 'react'

export type NoticeTone = 'info' | 'success' | 'warning' | 'error'

export interface NoticeProps extends HTMLAttributes<HTMLElement> {
  tone: NoticeTone
  /** The element the notice is: a paragraph of text, a block with parts, or a list item. */
  as?: 'div' | 'p' | 'li'
  /** An icon before the text; the text then takes the rest of the line. */
  icon?: ReactNode
  children: ReactNode
}

export function Notice({ tone, as: Tag = 'div', icon, className, children, ...rest }: NoticeProps) {
  return (
    <Tag {...rest} className={['notice', `notice--${tone}`, className ?? ''].filter(Boolean).join(' ')}>
      {icon === undefined ? (
        children
      ) : (
        <>
          {icon}
          <span className="notice__text">{children}</span>
        </>
      )}
    </Tag>
  )
}
