// The one cleaning every text passes before the PDF library draws or measures it. The library stops
// a line at the first character its font has no glyph for, so a tab in a cargo name, an Arabic
// destination or an emoji used to cut the rest of the line away without a word. Here control
// characters become a space or are dropped, invisible format characters (bidi controls, zero-width
// joiners, variation selectors) are dropped, and a visible character the font cannot draw becomes a
// placeholder and is remembered, so the user can be told which characters the report could not show.

/** Whether a font has a glyph for a code point; the library draws only the Basic Multilingual Plane. */
export type GlyphTest = (code: number) => boolean

/** What stands in for a character the font cannot draw; "?" where the font lacks the box too. */
export const PLACEHOLDER = '□'
const PLAIN_PLACEHOLDER = '?'

/** Line breaks of every kind: kept as "\n" where the caller splits lines, else a space. */
const LINE_BREAK = /\r\n|[\r\n\u000B\u000C\u0085\u2028\u2029]/g
/** A text that is one line by nature (a name, a reference): its line breaks read as a gap between words, as a tab does. */
export function one_line(text: string): string {
  return text.replace(LINE_BREAK, ' ')
}

/** Tabs and the information separators read as a gap between words. */
const GAP = /[\t\u001C-\u001F]/
/** The other control characters carry nothing to draw. */
const CONTROL = /[\u0000-\u0008\u000E-\u001B\u007F-\u009F]/
/**
 * Invisible by design: bidi marks, embeddings, overrides and isolates (the library orders right-to-left
 * text itself), zero-width spaces and joiners, the soft hyphen, word joiners, the byte order mark and
 * variation selectors. Drawn, they would show as boxes or stray marks.
 */
const FORMAT = /[\u00AD\u061C\u180E\u200B-\u200F\u202A-\u202E\u2060-\u206F\uFE00-\uFE0F\uFEFF]/
const SPACE = /\s/

export interface DrawableText {
  text: string
  /** The visible characters that became the placeholder, each once, in the order met. */
  missing: string[]
}

type Kind = 'break' | 'gap' | 'drop' | 'draw' | 'space' | 'missing'

function kind_of(char: string, has: GlyphTest): Kind {
  const code = char.codePointAt(0)!
  if (char === '\n') return 'break'
  if (GAP.test(char)) return 'gap'
  if (CONTROL.test(char) || FORMAT.test(char)) return 'drop'
  if (code < 0x10000 && has(code)) return 'draw'
  if (SPACE.test(char)) return 'space'
  return 'missing'
}

const LONE_SURROGATE = /^[\uD800-\uDFFF]$/

/** The text as the font can draw it, whole. */
export function drawable_text(text: string, has: GlyphTest, breaks: 'keep' | 'space' = 'space'): DrawableText {
  const placeholder = has(PLACEHOLDER.charCodeAt(0)) ? PLACEHOLDER : PLAIN_PLACEHOLDER
  const missing: string[] = []
  let out = ''
  for (const char of text.replace(LINE_BREAK, breaks === 'keep' ? '\n' : ' ')) {
    switch (kind_of(char, has)) {
      case 'break':
      case 'draw':
        out += char
        break
      case 'gap':
      case 'space':
        out += ' '
        break
      case 'drop':
        break
      case 'missing':
        out += placeholder
        // Half of a pair cut apart (a shortened name) is no character to name to the user.
        if (!LONE_SURROGATE.test(char) && !missing.includes(char)) missing.push(char)
    }
  }
  return { text: out, missing }
}

/** How many visible characters of a text a font lacks; the face that lacks the fewest draws the text. */
export function lacking(text: string, has: GlyphTest): number {
  let count = 0
  for (const char of text.replace(LINE_BREAK, ' ')) if (kind_of(char, has) === 'missing') count++
  return count
}

const RTL_LETTER = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFC]/
const LETTER = /\p{L}/u
/** The left-to-right mark: an invisible strong left-to-right character. */
export const LRM = '\u200E'

/**
 * The report's lines run left to right; a right-to-left name inside one (an Arabic destination in
 * "Item 4 · صناديق — 2 pcs") must not draw the figures after it into its own run, which would show
 * the quantity before the name. A left-to-right mark after each right-to-left run that a
 * left-to-right word follows ends the run there; figures inside right-to-left text stay with it.
 */
export function keep_left_to_right(text: string): string {
  if (!RTL_LETTER.test(text)) return text
  let out = ''
  let pendingAt = -1
  for (const char of text) {
    if (RTL_LETTER.test(char)) {
      out += char
      pendingAt = out.length
    } else if (LETTER.test(char)) {
      if (pendingAt >= 0) out = `${out.slice(0, pendingAt)}${LRM}${out.slice(pendingAt)}`
      pendingAt = -1
      out += char
    } else out += char
  }
  return out
}
