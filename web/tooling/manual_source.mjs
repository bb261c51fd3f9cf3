// Reads a user manual written in the small Markdown subset the manuals use:
// "# " title, "## " section, "### " subsection, paragraphs, "- " bullet items and
// "1. " numbered items, with **bold** inline. One block per line group; blank lines separate.

/** @typedef {{ text: string, bold: boolean }} Span */
/** @typedef {{ kind: 'heading', level: 1 | 2 | 3, spans: Span[] } | { kind: 'paragraph', spans: Span[] } | { kind: 'list', ordered: boolean, items: Span[][] }} Block */

/** Splits a line into plain and **bold** spans; an unmatched marker stays as text. */
export function parseInline(text) {
  /** @type {Span[]} */
  const spans = []
  let rest = text
  while (rest.length > 0) {
    const open = rest.indexOf('**')
    const close = open < 0 ? -1 : rest.indexOf('**', open + 2)
    if (open < 0 || close < 0) {
      spans.push({ text: rest, bold: false })
      break
    }
    if (open > 0) spans.push({ text: rest.slice(0, open), bold: false })
    if (close > open + 2) spans.push({ text: rest.slice(open + 2, close), bold: true })
    rest = rest.slice(close + 2)
  }
  return spans
}

const HEADING = /^(#{1,3})\s+(.+)$/
const BULLET = /^[-*]\s+(.+)$/
const NUMBERED = /^\d+[.)]\s+(.+)$/

/** @returns {Block[]} */
export function parseManual(source) {
  /** @type {Block[]} */
  const blocks = []
  /** @type {string[]} */
  let paragraph = []
  const flush = () => {
    if (paragraph.length > 0) blocks.push({ kind: 'paragraph', spans: parseInline(paragraph.join(' ')) })
    paragraph = []
  }
  for (const raw of source.replace(/\r\n?/g, '\n').split('\n')) {
    const line = raw.trim()
    const heading = HEADING.exec(line)
    const bullet = BULLET.exec(line)
    const numbered = NUMBERED.exec(line)
    if (line === '') flush()
    else if (heading) {
      flush()
      blocks.push({ kind: 'heading', level: /** @type {1 | 2 | 3} */ (heading[1].length), spans: parseInline(heading[2]) })
    } else if (bullet || numbered) {
      flush()
      const ordered = !bullet
      const item = parseInline((bullet ?? numbered)[1])
      const last = blocks.at(-1)
      if (last?.kind === 'list' && last.ordered === ordered) last.items.push(item)
      else blocks.push({ kind: 'list', ordered, items: [item] })
    } else paragraph.push(line)
  }
  flush()
  return blocks
}

/** The outline that every language's manual must share: heading levels and list lengths, in order. */
export function manualOutline(blocks) {
  return blocks.filter((b) => b.kind !== 'paragraph').map((b) => (b.kind === 'heading' ? `h${b.level}` : `${b.ordered ? 'ol' : 'ul'}${b.items.length}`))
}

export const spansText = (spans) => spans.map((s) => s.text).join('')
