// Placeholders {p0} … {p9} inside source texts and translations.

/** Values for placeholders by name ("p0" …). null fills an empty text. */
export type TranslationParams = Readonly<Record<string, string | number | boolean | bigint | null | undefined>>

const PLACEHOLDER = /\{(p[0-9])\}/g

export interface SplitText {
  /** Fixed parts around the placeholders: always one more than `names`. */
  readonly parts: readonly string[]
  /** Placeholder names in the order they appear, repeats included. */
  readonly names: readonly string[]
}

export function split_placeholders(text: string): SplitText {
  const parts: string[] = []
  const names: string[] = []
  let last = 0
  for (const m of text.matchAll(PLACEHOLDER)) {
    parts.push(text.slice(last, m.index))
    names.push(m[1] as string)
    last = m.index + m[0].length
  }
  parts.push(text.slice(last))
  return { parts, names }
}

/** The distinct placeholder names of a text, sorted. */
export function placeholder_names(text: string): string[] {
  return [...new Set(split_placeholders(text).names)].sort()
}

/**
 * Replaces each placeholder that has a parameter; one that has none stays visible,
 * so a missing argument shows up instead of silently vanishing. Filled values are
 * never scanned again, so a parameter that itself reads "{p1}" stays literal.
 */
export function fill_placeholders(text: string, params: TranslationParams | undefined): string {
  if (!params) return text
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    if (!Object.hasOwn(params, name)) return whole
    const value = params[name]
    if (value === undefined) return whole
    return value === null ? '' : String(value)
  })
}
