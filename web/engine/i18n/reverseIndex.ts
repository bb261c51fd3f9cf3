// Finds the source key (and the filled-in parameters) of a text that may already be
// translated into any loaded language or filled with parameters.
//
// A pattern is matched without regular expressions: the prefix and suffix are compared
// in place, and every fixed part between placeholders is found by a forward search from
// where the previous one ended. Taking the leftmost occurrence each time gives exactly
// the captures of an anchored pattern with lazy captures (an earlier end leaves more
// room for the rest, so it never loses a match), and the text is scanned once per
// pattern instead of being backtracked through.
import { split_placeholders } from './placeholders'

/** Texts longer than this are never matched against patterns and are shown as they are. */
export const MAX_PATTERN_TEXT_LENGTH = 2000
/** Texts with more placeholders than this yield no pattern. */
const MAX_PATTERN_PLACEHOLDERS = 8

export interface ReverseMatch {
  readonly key: string
  readonly parameters: Readonly<Record<string, string>>
}

interface Pattern {
  readonly key: string
  readonly parts: readonly string[]
  readonly names: readonly string[]
  readonly fixedLength: number
  /** Length of the source key without its placeholders: longer keys are tried first. */
  readonly rank: number
}

const NO_PARAMETERS: Readonly<Record<string, string>> = Object.freeze({})

export class ReverseIndex {
  private readonly keys: ReadonlySet<string>
  private readonly textToKey = new Map<string, string>()
  private readonly patterns: Pattern[] = []

  /**
   * `keys` are the source keys in dictionary order; `dictionaries` the loaded
   * translations, each consulted for every key in the order given.
   */
  constructor(keys: Iterable<string>, dictionaries: readonly ReadonlyMap<string, string>[]) {
    const keySet = new Set<string>()
    for (const key of keys) {
      keySet.add(key)
      const rank = split_placeholders(key).parts.join('').length
      const texts = new Set<string>([key])
      for (const dictionary of dictionaries) {
        const text = dictionary.get(key)
        if (text) texts.add(text)
      }
      for (const text of texts) {
        if (!this.textToKey.has(text)) this.textToKey.set(text, key)
        const { parts, names } = split_placeholders(text)
        if (names.length === 0 || names.length > MAX_PATTERN_PLACEHOLDERS) continue
        const fixedLength = parts.reduce((sum, p) => sum + p.length, 0)
        this.patterns.push({ key, parts, names, fixedLength, rank })
      }
    }
    this.keys = keySet
    // Array.prototype.sort is stable, so equal ranks keep dictionary order.
    this.patterns.sort((a, b) => b.rank - a.rank)
  }

  lookup(text: string): ReverseMatch {
    if (this.keys.has(text)) return { key: text, parameters: NO_PARAMETERS }
    const known = this.textToKey.get(text)
    if (known !== undefined) return { key: known, parameters: NO_PARAMETERS }
    if (text.length <= MAX_PATTERN_TEXT_LENGTH) {
      for (const pattern of this.patterns) {
        const parameters = match_pattern(pattern, text)
        if (parameters) return { key: pattern.key, parameters }
      }
    }
    return { key: text, parameters: NO_PARAMETERS }
  }
}

function match_pattern(pattern: Pattern, text: string): Record<string, string> | undefined {
  const { parts, names } = pattern
  if (text.length < pattern.fixedLength) return undefined
  const prefix = parts[0] as string
  const suffix = parts[parts.length - 1] as string
  if (!text.startsWith(prefix) || !text.endsWith(suffix)) return undefined
  const end = text.length - suffix.length
  const parameters: Record<string, string> = {}
  let position = prefix.length
  for (let i = 0; i < names.length; i++) {
    const name = names[i] as string
    let captured: string
    if (i === names.length - 1) {
      captured = text.slice(position, end)
    } else {
      const separator = parts[i + 1] as string
      const found = text.indexOf(separator, position)
      if (found < 0 || found + separator.length > end) return undefined
      captured = text.slice(position, found)
      position = found + separator.length
    }
    // A placeholder used twice must capture the same text both times.
    if (Object.hasOwn(parameters, name)) {
      if (parameters[name] !== captured) return undefined
    } else {
      parameters[name] = captured
    }
  }
  return parameters
}
