// Lays a parsed user manual out as an A4 PDF with jsPDF: a title, sections and
// subsections, paragraphs and lists wrapped to the page, page breaks that keep a
// heading with its text, and a footer with the manual's name and the page number.
// Latin and Cyrillic text is set in Liberation Sans (the report font); Chinese in
// Noto Sans SC, one embedded font per slice of the npm package that the text uses.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { jsPDF } from 'jspdf'
import { parseManual, spansText } from './manual_source.mjs'
import { woff2ToTtf } from './woff2.mjs'

export const LIBERATION_DIR = '/usr/share/fonts/truetype/liberation2'

const PAGE = { width: 595.28, height: 841.89, left: 64, right: 64, top: 70, bottom: 72 }
const CONTENT_WIDTH = PAGE.width - PAGE.left - PAGE.right
const INK = [34, 38, 46]
const MUTED = [104, 112, 124]
const ACCENT = [22, 84, 112]
const RULE = [214, 221, 228]

const STYLE = {
  h1: { size: 24, bold: true, color: ACCENT, before: 0, after: 10 },
  h2: { size: 15, bold: true, color: ACCENT, before: 20, after: 8 },
  h3: { size: 11.5, bold: true, color: INK, before: 12, after: 4 },
  body: { size: 10.5, bold: false, color: INK, before: 0, after: 7 },
}
const LIST_INDENT = 20
const ITEM_GAP = 3.5

const CJK_RANGES = [
  [0x2e80, 0x9fff],
  [0xf900, 0xfaff],
  [0xfe30, 0xfe4f],
  [0xff00, 0xffef],
]
const isCjk = (cp) => CJK_RANGES.some(([lo, hi]) => cp >= lo && cp <= hi)
// Chinese line-breaking: no line starts with closing punctuation or ends with opening punctuation.
const NO_LINE_START = new Set('，。、；：！？）》」』】〕…—,.;:!?)]”’%'.split(''))
const NO_LINE_END = new Set('（《「『【〔“‘(['.split(''))

/** The Liberation Sans faces as binary strings for jsPDF's virtual file system. */
function latinFaces(dir) {
  return {
    regular: readFileSync(join(dir, 'LiberationSans-Regular.ttf')).toString('latin1'),
    bold: readFileSync(join(dir, 'LiberationSans-Bold.ttf')).toString('latin1'),
  }
}

/** The slices of one Noto Sans SC weight: each WOFF2 file and the code points it covers. */
function cjkSlices(folder) {
  const css = readFileSync(join(folder, 'css.css'), 'utf8')
  const slices = []
  for (const face of css.matchAll(/src:\s*url\(([^)]+)\)[^;]*;\s*unicode-range:\s*([^;]+);/g)) {
    const ranges = face[2].split(',').map((part) => {
      const [a, b] = part.trim().replace(/^U\+/i, '').split('-')
      const start = parseInt(a, 16)
      return [start, b === undefined ? start : parseInt(b, 16)]
    })
    slices.push({ file: join(folder, face[1]), ranges })
  }
  /** @type {Map<string, string>} */
  const decoded = new Map()
  return {
    sliceOf(cp) {
      return slices.findIndex((s) => s.ranges.some(([lo, hi]) => cp >= lo && cp <= hi))
    },
    /** The slice as a TrueType binary string, decoded once. */
    load(index) {
      const slice = slices[index]
      let ttf = decoded.get(slice.file)
      if (ttf === undefined) {
        ttf = Buffer.from(woff2ToTtf(readFileSync(slice.file))).toString('latin1')
        decoded.set(slice.file, ttf)
      }
      return ttf
    },
  }
}

/** Loads the fonts once for any number of manuals. */
export function loadManualFonts(webDir, liberationDir = LIBERATION_DIR) {
  const noto = join(webDir, 'node_modules', 'noto-sans-sc')
  return {
    latin: latinFaces(liberationDir),
    cjk: { regular: cjkSlices(join(noto, 'noto_sans_sc_regular')), bold: cjkSlices(join(noto, 'noto_sans_sc_bold')) },
  }
}

/** The fonts of one document, registered with it as text first needs them. */
function documentFonts(doc, fonts) {
  doc.addFileToVFS('LiberationSans-Regular.ttf', fonts.latin.regular)
  doc.addFont('LiberationSans-Regular.ttf', 'Liberation Sans', 'normal', undefined, 'Identity-H')
  doc.addFileToVFS('LiberationSans-Bold.ttf', fonts.latin.bold)
  doc.addFont('LiberationSans-Bold.ttf', 'Liberation Sans', 'bold', undefined, 'Identity-H')
  const registered = new Set()
  const codeMaps = new Map()
  // A character the font lacks would print as an empty box: stop the build instead.
  const covered = (family, style, cp) => {
    const key = `${family}|${style}`
    if (!codeMaps.has(key)) {
      doc.setFont(family, style)
      codeMaps.set(key, doc.getFont().metadata.cmap.unicode.codeMap)
    }
    return codeMaps.get(key)[cp] !== undefined
  }
  /** @returns {{ family: string, style: string }} */
  return function fontFor(cp, bold) {
    if (!isCjk(cp)) {
      const font = { family: 'Liberation Sans', style: bold ? 'bold' : 'normal' }
      if (!covered(font.family, font.style, cp)) throw new Error(`Liberation Sans has no glyph for U+${cp.toString(16).toUpperCase()}.`)
      return font
    }
    const weight = bold ? 'bold' : 'regular'
    const slices = fonts.cjk[weight]
    const index = slices.sliceOf(cp)
    if (index < 0) throw new Error(`The Chinese font has no glyph for U+${cp.toString(16).toUpperCase()}.`)
    const family = `Noto Sans SC ${weight} ${index}`
    if (!registered.has(family)) {
      const file = `${family}.ttf`
      doc.addFileToVFS(file, slices.load(index))
      doc.addFont(file, family, 'normal', undefined, 'Identity-H')
      registered.add(family)
    }
    return { family, style: 'normal' }
  }
}

/**
 * Cuts styled text into atoms that the line breaker places whole: a word with one font,
 * a run of spaces, or a single Chinese character; `glue` marks an atom that may not
 * start a line.
 */
function atomsOf(spans, fontFor) {
  const atoms = []
  for (const span of spans) {
    for (const ch of span.text) {
      const cp = ch.codePointAt(0)
      const kind = /\s/.test(ch) ? 'space' : isCjk(cp) ? 'cjk' : 'word'
      const font = fontFor(kind === 'space' ? 0x20 : cp, span.bold)
      const last = atoms.at(-1)
      if (last && kind === last.kind && kind !== 'cjk' && last.font.family === font.family && last.font.style === font.style) {
        last.text += kind === 'space' ? '' : ch
        continue
      }
      // A word continuing in another font stays unbreakable, and so does punctuation that may not start or end a line.
      const glue =
        kind !== 'space' &&
        last !== undefined &&
        last.kind !== 'space' &&
        ((kind === 'word' && last.kind === 'word') || NO_LINE_START.has(ch) || NO_LINE_END.has(last.text.at(-1)))
      atoms.push({ text: kind === 'space' ? ' ' : ch, font, kind, glue })
    }
  }
  return atoms
}

/** Breaks atoms into lines no wider than `width`. */
function breakLines(atoms, width, measure) {
  const lines = []
  let line = []
  let used = 0
  const finish = () => {
    while (line.length > 0 && line.at(-1).kind === 'space') line.pop()
    if (line.length > 0) lines.push(line)
    line = []
    used = 0
  }
  // Group glued atoms with the atom before them so a group moves to the next line whole.
  const groups = []
  for (const atom of atoms) {
    if (atom.glue && groups.length > 0 && groups.at(-1)[0].kind !== 'space') groups.at(-1).push(atom)
    else groups.push([atom])
  }
  for (const group of groups) {
    const w = group.reduce((sum, a) => sum + measure(a), 0)
    if (group[0].kind === 'space') {
      if (line.length > 0) {
        line.push(...group)
        used += w
      }
      continue
    }
    if (used + w > width && line.length > 0) finish()
    if (w > width) {
      // A word wider than the column is cut by characters.
      for (const atom of group) {
        for (const ch of atom.text) {
          const piece = { ...atom, text: ch }
          const cw = measure(piece)
          if (used + cw > width && line.length > 0) finish()
          line.push(piece)
          used += cw
        }
      }
      continue
    }
    line.push(...group)
    used += w
  }
  finish()
  return lines
}

class Layout {
  constructor(doc, fontFor, lineFactor) {
    this.doc = doc
    this.fontFor = fontFor
    this.lineFactor = lineFactor
    this.y = PAGE.top
    this.widths = new Map()
  }

  measure(atom, size) {
    const key = `${atom.font.family}|${atom.font.style}|${size}|${atom.text}`
    let w = this.widths.get(key)
    if (w === undefined) {
      this.doc.setFont(atom.font.family, atom.font.style)
      this.doc.setFontSize(size)
      w = this.doc.getTextWidth(atom.text)
      this.widths.set(key, w)
    }
    return w
  }

  lines(spans, style, width) {
    return breakLines(atomsOf(spans, this.fontFor), width, (a) => this.measure(a, style.size))
  }

  lineHeight(style) {
    return style.size * this.lineFactor
  }

  newPage() {
    this.doc.addPage()
    this.y = PAGE.top
  }

  /** Starts a new page unless `height` still fits below the current position. */
  ensure(height) {
    if (this.y + height > PAGE.height - PAGE.bottom && this.y > PAGE.top) this.newPage()
  }

  drawLine(line, x, style) {
    const doc = this.doc
    doc.setTextColor(...style.color)
    doc.setFontSize(style.size)
    let at = x
    let run = null
    const flush = () => {
      if (!run) return
      doc.setFont(run.font.family, run.font.style)
      doc.text(run.text, run.x, this.y)
      run = null
    }
    for (const atom of line) {
      const w = this.measure(atom, style.size)
      if (run && run.font.family === atom.font.family && run.font.style === atom.font.style) run.text += atom.text
      else {
        flush()
        run = { font: atom.font, text: atom.text, x: at }
      }
      at += w
    }
    flush()
  }

  /** Draws wrapped text; the first line lands on the current baseline row. */
  text(lines, x, style) {
    const lh = this.lineHeight(style)
    for (const line of lines) {
      this.ensure(lh)
      this.y += lh * 0.78
      this.drawLine(line, x, style)
      this.y += lh * 0.22
    }
  }
}

function styleOf(block) {
  return block.kind === 'heading' ? STYLE[`h${block.level}`] : STYLE.body
}

function drawFooters(doc, title, fontFor) {
  const pages = doc.getNumberOfPages()
  for (let page = 1; page <= pages; page++) {
    doc.setPage(page)
    doc.setDrawColor(...RULE)
    doc.setLineWidth(0.6)
    doc.line(PAGE.left, PAGE.height - 48, PAGE.width - PAGE.right, PAGE.height - 48)
    doc.setFontSize(8.5)
    doc.setTextColor(...MUTED)
    // The footer title may be Chinese: draw it run by run in the fonts it needs.
    let x = PAGE.left
    let run = null
    const flush = () => {
      if (!run) return
      doc.setFont(run.font.family, run.font.style)
      doc.text(run.text, run.x, PAGE.height - 34)
      run = null
    }
    for (const ch of title) {
      const font = fontFor(ch.codePointAt(0), false)
      doc.setFont(font.family, font.style)
      const w = doc.getTextWidth(ch)
      if (run && run.font.family === font.family) run.text += ch
      else {
        flush()
        run = { font, text: ch, x }
      }
      x += w
    }
    flush()
    doc.setFont('Liberation Sans', 'normal')
    doc.text(`${page} / ${pages}`, PAGE.width - PAGE.right, PAGE.height - 34, { align: 'right' })
  }
}

/**
 * Renders one manual. `language` is the interface language code (e.g. "zh-CN"); `date`
 * fixes the document dates so that the same source always gives the same bytes.
 * @returns {Uint8Array}
 */
export function renderManualPdf({ source, language, fonts, date = new Date(Date.UTC(2026, 0, 1)) }) {
  const blocks = parseManual(source)
  const first = blocks[0]
  if (first?.kind !== 'heading' || first.level !== 1) throw new Error(`The ${language} manual must start with a "# " title.`)
  const title = spansText(first.spans)
  const doc = new jsPDF({ unit: 'pt', format: 'a4', compress: true, putOnlyUsedFonts: true })
  doc.setCreationDate(date)
  doc.setFileId('0'.repeat(32))
  doc.setProperties({ title, author: 'Stowra', creator: 'Stowra', subject: title })
  const fontFor = documentFonts(doc, fonts)
  const chinese = language.startsWith('zh')
  const layout = new Layout(doc, fontFor, chinese ? 1.7 : 1.5)

  for (let i = 0; i < blocks.length; i++) {
    const block = blocks[i]
    const style = styleOf(block)
    if (block.kind === 'heading') {
      const spans = block.spans.map((span) => ({ ...span, bold: span.bold || style.bold }))
      const lines = layout.lines(spans, style, CONTENT_WIDTH)
      const next = blocks[i + 1]
      // Keep a heading with the first two lines of what follows it.
      const following = next ? layout.lineHeight(styleOf(next)) * 2 : 0
      if (layout.y > PAGE.top) layout.y += style.before
      layout.ensure(lines.length * layout.lineHeight(style) + style.after + following)
      layout.text(lines, PAGE.left, style)
      if (block.level === 1) {
        layout.y += 4
        doc.setDrawColor(...ACCENT)
        doc.setLineWidth(2)
        doc.line(PAGE.left, layout.y, PAGE.left + 56, layout.y)
        layout.y += 8
      }
      layout.y += style.after
    } else if (block.kind === 'paragraph') {
      layout.text(layout.lines(block.spans, style, CONTENT_WIDTH), PAGE.left, style)
      layout.y += style.after
    } else {
      block.items.forEach((item, index) => {
        const lines = layout.lines(item, style, CONTENT_WIDTH - LIST_INDENT)
        layout.ensure(layout.lineHeight(style) * Math.min(lines.length, 2))
        const markerY = layout.y + layout.lineHeight(style) * 0.78
        const page = doc.getCurrentPageInfo().pageNumber
        layout.text(lines, PAGE.left + LIST_INDENT, style)
        doc.setPage(page)
        doc.setFont('Liberation Sans', block.ordered ? 'bold' : 'normal')
        doc.setFontSize(style.size)
        doc.setTextColor(...ACCENT)
        doc.text(block.ordered ? `${index + 1}.` : '•', PAGE.left + 4, markerY)
        doc.setPage(doc.getNumberOfPages())
        layout.y += ITEM_GAP
      })
      layout.y += style.after - ITEM_GAP
    }
  }
  drawFooters(doc, title, fontFor)
  return new Uint8Array(doc.output('arraybuffer'))
}
