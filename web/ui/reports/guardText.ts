// Puts every text a report draws or measures through the one cleaning of drawableText.ts, on the
// document itself: the library's own text, line splitting and width calls are wrapped, so no drawing
// code can pass a text around it. Each character is set in the report face when it has it, else in the
// fallback face; a line that needs both is drawn, measured and wrapped run by run, each run in its face,
// so the library's right-to-left ordering and Arabic letter forms work within the run. What no face can
// draw becomes the placeholder and is remembered for the user.
import type { jsPDF } from 'jspdf'
import { drawable_text, keep_left_to_right, LRM, type GlyphTest } from './drawableText'

interface FontEntry {
  fontName: string
  fontStyle: string
  metadata?: { characterToGlyph?: (code: number) => number }
}

type FontLookup = (family?: string, style?: string) => FontEntry

const lost = new WeakMap<jsPDF, string[]>()
const PLAIN = /^[\u0020-\u007E]*$/
const ARABIC_LETTER = /[\u0600-\u06FF\u0750-\u077F\u08A0-\u08FF]/
// A letter that joins on both sides: an Arabic letter is tested in every form it may take next to it.
const JOINER = '\u0628'
const LETTER = /\p{L}/u

/** The characters no face of the document could draw, each once, in the order met. */
export function undrawn_characters(doc: jsPDF): string[] {
  return [...(lost.get(doc) ?? [])]
}

/**
 * Wraps the document's text calls. `family` is the report family; `fallback`, when loaded, the family
 * tried for a text the report family cannot draw whole.
 */
export function guard_text(doc: jsPDF, family: string, fallback?: string): void {
  const missing: string[] = []
  lost.set(doc, missing)
  const fontOf = (doc.getFont as unknown as FontLookup).bind(doc)
  const tests = new Map<string, GlyphTest>()
  const testOf = (name: string, style: string): GlyphTest => {
    const key = `${name}/${style}`
    let test = tests.get(key)
    if (!test) {
      const metadata = fontOf(name, style).metadata
      const known = new Uint8Array(0x10000)
      const raw = (code: number) => code < 0x10000 && metadata?.characterToGlyph !== undefined && metadata.characterToGlyph(code) !== 0
      // The library draws an Arabic letter in the form its neighbours call for: each form must be there.
      const drawable = (code: number) => {
        if (!raw(code)) return false
        const char = String.fromCharCode(code)
        if (!ARABIC_LETTER.test(char)) return true
        return [char, char + JOINER, JOINER + char + JOINER, JOINER + char].every((word) => [...doc.processArabic(word)].every((c) => raw(c.charCodeAt(0))))
      }
      const built: GlyphTest = (code) => {
        if (code >= 0x10000) return false
        if (known[code] === 0) known[code] = drawable(code) ? 1 : 2
        return known[code] === 1
      }
      test = built
      tests.set(key, test)
    }
    return test
  }
  interface Run {
    text: string
    face: string
  }
  /** The cleaned text in runs of one face: the report face where it has the character, else the fallback. */
  const runsOf = (text: string, breaks: 'keep' | 'space', style: string): Run[] => {
    if (PLAIN.test(text)) return [{ text, face: family }]
    const main = testOf(family, style)
    const other = fallback ? testOf(fallback, style) : undefined
    const clean = drawable_text(text, (code) => main(code) || (other?.(code) ?? false), breaks)
    for (const char of clean.missing) if (!missing.includes(char)) missing.push(char)
    const runs: Run[] = []
    for (const char of keep_left_to_right(clean.text)) {
      const code = char.charCodeAt(0)
      const previous = runs.at(-1)
      // Spaces, figures and marks both faces have stay with the run before them.
      const shared = !LETTER.test(char) && (other === undefined || (main(code) && other(code)))
      const face = other && !main(code) ? fallback! : previous && shared ? previous.face : family
      if (char === LRM && !(face === family ? main : other!)(code)) continue
      if (previous && previous.face === face) previous.text += char
      else runs.push({ text: char, face })
    }
    return runs.length > 0 ? runs : [{ text: '', face: family }]
  }
  /** Calls the library in a face, the document's face given back afterwards. */
  const inFace = <T>(face: string, call: () => T): T => {
    const current = doc.getFont() as FontEntry
    if (face === current.fontName) return call()
    doc.setFont(face, current.fontStyle)
    try {
      return call()
    } finally {
      doc.setFont(current.fontName, current.fontStyle)
    }
  }
  const styleNow = () => (doc.getFont() as FontEntry).fontStyle

  const text = doc.text.bind(doc) as (...args: unknown[]) => jsPDF
  const split = doc.splitTextToSize.bind(doc)
  const width = doc.getTextWidth.bind(doc)
  const widthOf = (runs: readonly Run[]) => runs.reduce((sum, run) => sum + inFace(run.face, () => width(run.text)), 0)
  const measure = (value: string) => widthOf(runsOf(value, 'space', styleNow()))

  const drawLine = (value: string, rest: unknown[]): jsPDF => {
    const runs = runsOf(value, 'space', styleNow())
    if (runs.length === 1) return inFace(runs[0]!.face, () => text(runs[0]!.text, ...rest))
    const [x, y, options] = rest as [number, number, { align?: string } | undefined]
    const total = widthOf(runs)
    let at = options?.align === 'right' ? x - total : options?.align === 'center' ? x - total / 2 : x
    const { align: _align, ...others } = options ?? {}
    for (const run of runs) {
      inFace(run.face, () => text(run.text, at, y, others))
      at += inFace(run.face, () => width(run.text))
    }
    return doc
  }
  /** Greedy wrapping by words for a text of two faces, which the library's splitting would measure in one. */
  const wrapMixed = (value: string, size: number): string[] =>
    value.split('\n').flatMap((part) => {
      const lines: string[] = []
      let line = ''
      for (const word of part.split(/(?<= )/)) {
        if (line !== '' && measure(`${line}${word}`.trimEnd()) > size) {
          lines.push(line.trimEnd())
          line = ''
        }
        line += word
        // A word longer than the line is cut where it must be.
        while (measure(line.trimEnd()) > size && [...line].length > 1) {
          let cut = [...line]
          while (cut.length > 1 && measure(cut.join('')) > size) cut = cut.slice(0, -1)
          lines.push(cut.join(''))
          line = [...line].slice(cut.length).join('')
        }
      }
      lines.push(line.trimEnd())
      return lines
    })

  doc.text = ((value: string | string[], ...rest: unknown[]) => {
    if (!Array.isArray(value)) return drawLine(value, rest)
    const [x, y] = rest as [number, number]
    const step = doc.getLineHeight() / doc.internal.scaleFactor
    value.forEach((line, i) => drawLine(line, [x, y + i * step, ...rest.slice(2)]))
    return doc
  }) as typeof doc.text
  doc.splitTextToSize = ((value: string, size: number, options?: unknown) => {
    const runs = runsOf(value, 'keep', styleNow())
    if (runs.length === 1) return inFace(runs[0]!.face, () => split(runs[0]!.text, size, options))
    return wrapMixed(runs.map((run) => run.text).join(''), size)
  }) as typeof doc.splitTextToSize
  doc.getTextWidth = ((value: string) => measure(value)) as typeof doc.getTextWidth
}
