// Puts every text a report draws or measures through the one cleaning of drawableText.ts, on the
// document itself: the library's own text, line splitting and width calls are wrapped, so no drawing
// code can pass a text around it. A text the report font cannot draw but the fallback face can is set
// whole in the fallback face, so the library's right-to-left ordering and Arabic letter forms work on
// the whole line; lines split in one face are drawn in that face, so they keep the width they were
// measured at. What no face can draw becomes the placeholder and is remembered for the user.
import type { jsPDF } from 'jspdf'
import { drawable_text, keep_left_to_right, lacking, LRM, type GlyphTest } from './drawableText'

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
  // Lines that a split set in the fallback face, so that drawing them keeps that face.
  const fallbackLines = new Set<string>()
  const faceFor = (text: string, style: string): string => {
    if (!fallback || PLAIN.test(text)) return family
    if (fallbackLines.has(text)) return fallback
    const main = lacking(text, testOf(family, style))
    return main > 0 && lacking(text, testOf(fallback, style)) < main ? fallback : family
  }
  const within = <T>(text: string, breaks: 'keep' | 'space', apply: (clean: string, face: string) => T): T => {
    const current = doc.getFont() as FontEntry
    const style = current.fontStyle
    const face = faceFor(text, style)
    if (PLAIN.test(text)) return apply(text, family)
    const has = testOf(face, style)
    const clean = drawable_text(text, has, breaks)
    for (const char of clean.missing) if (!missing.includes(char)) missing.push(char)
    const ordered = has(LRM.charCodeAt(0)) ? keep_left_to_right(clean.text) : clean.text
    if (face === current.fontName) return apply(ordered, face)
    doc.setFont(face, style)
    try {
      return apply(ordered, face)
    } finally {
      doc.setFont(current.fontName, style)
    }
  }

  const text = doc.text.bind(doc)
  const split = doc.splitTextToSize.bind(doc)
  const width = doc.getTextWidth.bind(doc)
  const draw = text as (...args: unknown[]) => jsPDF
  doc.text = ((value: string | string[], ...rest: unknown[]) =>
    Array.isArray(value)
      ? within(value.join('\n'), 'keep', (clean) => draw(clean.split('\n'), ...rest))
      : within(value, 'space', (clean) => draw(clean, ...rest))) as typeof doc.text
  doc.splitTextToSize = ((value: string, size: number, options?: unknown) =>
    within(value, 'keep', (clean, face) => {
      const lines = split(clean, size, options) as string[]
      if (face === fallback) for (const line of lines) fallbackLines.add(line)
      return lines
    })) as typeof doc.splitTextToSize
  doc.getTextWidth = ((value: string) => within(value, 'space', (clean) => width(clean))) as typeof doc.getTextWidth
}
