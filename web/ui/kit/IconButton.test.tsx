// An icon-only button must carry a name; the type refuses one without it.
import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { IconButton } from './IconButton'

describe('IconButton', () => {
  it('gives its name to the button as accessible name and tooltip', () => {
    const html = renderToStaticMarkup(<IconButton label="Close">×</IconButton>)
    expect(html).toContain('aria-label="Close"')
    expect(html).toContain('title="Close"')
  })

  it('is refused by the type check without a name', () => {
    // @ts-expect-error: an icon button needs a label
    const unnamed = <IconButton>×</IconButton>
    // @ts-expect-error: the name is the label, not a loose aria-label
    const looselyNamed = <IconButton aria-label="Close">×</IconButton>
    expect([unnamed, looselyNamed]).toHaveLength(2)
  })
})
