// Feature stylesheets only place the kit's controls: colours come from tokens.css, and every rule
// is scoped by a class so that no folder restyles controls it does not own (a bare `:disabled`
// once dimmed every disabled control on the page).
import { readdirSync, readFileSync } from 'node:fs'
import { join, relative } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

const web = fileURLToPath(new URL('../..', import.meta.url))

function stylesheets(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name)
    if (entry.isDirectory()) return stylesheets(path)
    return entry.name.endsWith('.css') ? [path] : []
  })
}

const featureSheets = [...stylesheets(join(web, 'ui')), ...stylesheets(join(web, 'frame'))]
  .filter((path) => !path.startsWith(join(web, 'ui', 'kit')))
  .map((path) => ({ name: relative(web, path), text: readFileSync(path, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '') }))

/** A selector list split at its own commas, not those inside :is() or :not(). */
function topLevelParts(list: string): string[] {
  const parts: string[] = []
  let depth = 0
  let from = 0
  for (let i = 0; i < list.length; i += 1) {
    if (list[i] === '(') depth += 1
    else if (list[i] === ')') depth -= 1
    else if (list[i] === ',' && depth === 0) {
      parts.push(list.slice(from, i).trim())
      from = i + 1
    }
  }
  return [...parts, list.slice(from).trim()]
}

/** The selectors of every style rule, at any depth of at-rules; keyframe steps are not selectors. */
function ruleSelectors(css: string): string[] {
  const selectors: string[] = []
  const frames: boolean[] = []
  let start = 0
  for (let i = 0; i < css.length; i += 1) {
    const c = css[i]
    if (c === '{') {
      const prelude = css.slice(start, i).trim()
      const inKeyframes = frames.includes(true)
      frames.push(/^@(-webkit-)?keyframes\b/.test(prelude))
      if (!prelude.startsWith('@') && !inKeyframes) selectors.push(...topLevelParts(prelude))
      start = i + 1
    } else if (c === '}') {
      frames.pop()
      start = i + 1
    } else if (c === ';') {
      start = i + 1
    }
  }
  return selectors
}

describe('feature stylesheets', () => {
  it('found the feature stylesheets', () => expect(featureSheets.length).toBeGreaterThan(10))

  it.each(featureSheets)('$name names no colour literal', ({ text }) => {
    expect(text.match(/#[0-9a-f]{3,8}\b|\b(rgba?|hsla?|hwb|lab|lch|oklch|oklab)\(/gi) ?? []).toEqual([])
  })

  it.each(featureSheets)('$name scopes every rule by a class', ({ text }) => {
    expect(ruleSelectors(text).filter((selector) => !selector.includes('.'))).toEqual([])
  })

  it('the selector reader splits lists at their own commas, looks inside media queries and skips keyframe steps', () => {
    const css = '@media (max-width: 10px) { .a, :is(button, .b):disabled { opacity: 0.5 } } @keyframes spin { to { rotate: 1turn } }'
    expect(ruleSelectors(css)).toEqual(['.a', ':is(button, .b):disabled'])
  })
})
