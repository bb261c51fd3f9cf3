// What every PDF report shares: the A4 document with the report fonts, the page grid, the company header
// and footer and the flowing writer that breaks pages.
import { jsPDF } from 'jspdf'
import type { Project } from '../../engine/core/model'
import type { LanguageCode } from '../../engine/i18n'
import type { CompanyProfile } from '../../engine/workspace/companyProfile'
import { stored_logo_size } from '../../engine/workspace/companyProfile'
import { lacking } from './drawableText'
import { guard_text } from './guardText'
import { CHINESE_FONT, FALLBACK_BOLD_FONT, FALLBACK_FONT, LATIN_BOLD_FONT, LATIN_FONT, has_cjk, load_report_font, type FontLoader } from './reportFonts'

const FAMILY = 'ReportSans'
const FALLBACK_FAMILY = 'ReportFallback'
/** The page grid in millimetres. */
export const GRID = { left: 16, width: 178, right: 194, top: 22, bottom: 275, bottomWithFooter: 250, pageHeight: 297 } as const
const PT_MM = 0.352778

export type Doc = jsPDF

/** The height of one line of text at a size (pt) and line-height factor. */
function line_height(size: number, factor: number): number {
  return size * PT_MM * factor
}

/** Whether the document must carry the Chinese font. */
function needs_chinese(project: Project, language: LanguageCode, extraText = ''): boolean {
  if (language === 'zh-CN' || project.documentSecondaryLanguage === 'zh-CN') return true
  return has_cjk(JSON.stringify(project)) || has_cjk(extraText)
}

/** The document with "ReportSans" selected; only the fonts it needs are embedded. */
export async function create_report_document(project: Project, language: LanguageCode, extraText = '', loader?: FontLoader): Promise<Doc> {
  const chinese = needs_chinese(project, language, extraText)
  const [normal, bold] = chinese
    ? await Promise.all([load_report_font(CHINESE_FONT, loader), load_report_font(CHINESE_FONT, loader)])
    : await Promise.all([load_report_font(LATIN_FONT, loader), load_report_font(LATIN_BOLD_FONT, loader)])
  const doc = new jsPDF({ unit: 'mm', format: 'a4', orientation: 'portrait', compress: true, putOnlyUsedFonts: true })
  doc.addFileToVFS('ReportSans.ttf', normal)
  doc.addFont('ReportSans.ttf', FAMILY, 'normal', undefined, 'Identity-H')
  if (chinese) {
    // One Chinese face serves both styles: the bold is drawn with the normal font.
    doc.addFont('ReportSans.ttf', FAMILY, 'bold', undefined, 'Identity-H')
  } else {
    doc.addFileToVFS('ReportSans-Bold.ttf', bold)
    doc.addFont('ReportSans-Bold.ttf', FAMILY, 'bold', undefined, 'Identity-H')
  }
  doc.setFont(FAMILY, 'normal')
  // The report's own texts are all in the report fonts; the project's and the company's may not be.
  const fallback = lacks_glyphs(doc, `${JSON.stringify(project)}${extraText}`) && (await add_fallback_face(doc, loader))
  guard_text(doc, FAMILY, fallback ? FALLBACK_FAMILY : undefined)
  return doc
}

/** Adds the fallback face; without it the report is still made, its missing characters marked and named. */
async function add_fallback_face(doc: Doc, loader: FontLoader | undefined): Promise<boolean> {
  let faces: string[]
  try {
    faces = await Promise.all([load_report_font(FALLBACK_FONT, loader), load_report_font(FALLBACK_BOLD_FONT, loader)])
  } catch {
    return false
  }
  doc.addFileToVFS('ReportFallback.ttf', faces[0]!)
  doc.addFont('ReportFallback.ttf', FALLBACK_FAMILY, 'normal', undefined, 'Identity-H')
  doc.addFileToVFS('ReportFallback-Bold.ttf', faces[1]!)
  doc.addFont('ReportFallback-Bold.ttf', FALLBACK_FAMILY, 'bold', undefined, 'Identity-H')
  doc.setFont(FAMILY, 'normal')
  return true
}

/** Whether the report font lacks a character of the text that another face might have. */
function lacks_glyphs(doc: Doc, text: string): boolean {
  const metadata = (doc.getFont() as { metadata?: { characterToGlyph?: (code: number) => number } }).metadata
  if (!metadata?.characterToGlyph) return false
  // Outside the Basic Multilingual Plane no face can help: the library draws none of it.
  const bmp = text.replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]/g, '')
  return lacking(bmp, (code) => metadata.characterToGlyph!(code) !== 0) > 0
}

export function text_bottom(profile: CompanyProfile | undefined): number {
  return profile && profile.footer.trim() !== '' ? GRID.bottomWithFooter : GRID.bottom
}

export function set_style(doc: Doc, size: number, bold: boolean, color: string): void {
  doc.setFont(FAMILY, bold ? 'bold' : 'normal')
  doc.setFontSize(size)
  doc.setTextColor(color)
}

/** Splits into lines that fit a width at the current font; explicit line breaks are kept. */
export function wrap(doc: Doc, text: string, width: number): string[] {
  return text.split(/\r?\n/).flatMap((part) => (part === '' ? [''] : (doc.splitTextToSize(part, width) as string[])))
}

/** Draws the company header from `top`; answers the y where the content starts. */
export function draw_company_header(doc: Doc, profile: CompanyProfile, top = 20, bottom: number = GRID.bottom): number {
  let x: number = GRID.left
  let logoHeight = 0
  const size = profile.logoDataUrl ? stored_logo_size(profile.logoDataUrl) : null
  if (profile.logoDataUrl && size) {
    const w = Math.min(28, (24 * size.width) / size.height)
    const h = Math.min(24, (28 * size.height) / size.width)
    doc.addImage(profile.logoDataUrl, 'PNG', GRID.left, top, w, h)
    x = GRID.left + w + 6
    logoHeight = h
  }
  const width = GRID.right - x
  let y = top
  const entries: { text: string; size: number; bold: boolean; color: string }[] = [
    { text: profile.companyName, size: 12, bold: true, color: profile.accentColor },
    { text: profile.address, size: 8, bold: false, color: '#596c60' },
    { text: profile.vatId, size: 8, bold: false, color: '#596c60' },
    { text: profile.contact, size: 8, bold: false, color: '#596c60' },
  ]
  for (const entry of entries) {
    if (entry.text.trim() === '') continue
    set_style(doc, entry.size, entry.bold, entry.color)
    const step = line_height(entry.size, 1.3)
    for (const line of wrap(doc, entry.text, width)) {
      if (y + step > bottom - 6) {
        doc.addPage()
        y = GRID.top
      }
      y += step
      doc.text(line, x, y)
    }
    y += 1.5
  }
  y = Math.max(y, top + logoHeight) + 4
  doc.setDrawColor(profile.accentColor)
  doc.setLineWidth(0.5)
  doc.line(GRID.left, y, GRID.right, y)
  return y + 10
}

/** The company footer of the current page: its last line ends at y = 280. */
function draw_company_footer(doc: Doc, profile: CompanyProfile): void {
  if (profile.footer.trim() === '') return
  set_style(doc, 7, false, '#68766b')
  let lines = wrap(doc, profile.footer, GRID.width)
  if (lines.length > 4) {
    doc.setFontSize(6)
    lines = wrap(doc, profile.footer, GRID.width)
  }
  const step = line_height(doc.getFontSize(), 1.2)
  lines.forEach((line, i) => doc.text(line, GRID.left, 280 - (lines.length - 1 - i) * step))
}

/** The page footer of the documents that go to the dock (instructions, pallet labels): small, with the rule at 282 mm. */
export const CREW_FOOTER = { rule: 282, text: 288, size: 7, color: '#7b8c74', ruleColor: '#dfe7da', pageText: (page: number, pages: number) => `${page} / ${pages}` } as const

/** The running page footer of every page: a rule, a label at the left and "page / pages" at the right. */
export function draw_page_footers(
  doc: Doc,
  profile: CompanyProfile | undefined,
  footer: { rule: number; text: number; size: number; color: string; ruleColor: string; label: string; pageText: (page: number, pages: number) => string },
): void {
  const pages = doc.getNumberOfPages()
  for (let page = 1; page <= pages; page++) {
    doc.setPage(page)
    if (profile) draw_company_footer(doc, profile)
    doc.setDrawColor(footer.ruleColor)
    doc.setLineWidth(0.3)
    doc.line(GRID.left, footer.rule, GRID.right, footer.rule)
    set_style(doc, footer.size, false, footer.color)
    const numbers = footer.pageText(page, pages)
    const room = GRID.width - doc.getTextWidth(numbers) - 6
    doc.text(fit_width(doc, footer.label, room), GRID.left, footer.text)
    doc.text(numbers, GRID.right, footer.text, { align: 'right' })
  }
}

/** A text shortened with "…" until it fits a width at the current font. */
export function fit_width(doc: Doc, text: string, width: number): string {
  if (doc.getTextWidth(text) <= width) return text
  let cut = text
  while (cut.length > 0 && doc.getTextWidth(`${cut}…`) > width) cut = cut.slice(0, -1)
  return `${cut.trimEnd()}…`
}

export interface FlowOptions {
  bottom: number
  firstY: number
  lineFactor: number
  /** Space after a paragraph. */
  gap: number
  size: number
  color: string
  /** Draws what a new page carries before its text (a page header); answers the y where text starts. */
  onPage?: (doc: Doc, runningTitle: string | undefined) => number
}

export interface TextStyle {
  size?: number
  bold?: boolean
  color?: string
  /** Left indent in mm. */
  indent?: number
  /** Right margin kept free, in mm. */
  rightRoom?: number
  gap?: number
}

export interface InlineRun {
  text: string
  size?: number
  color?: string
}

export interface ReportFlow {
  doc: Doc
  /** Adds a page; a title becomes the running title of this and the following pages. */
  page(title?: string): void
  paragraph(text: string, style?: TextStyle): void
  /** Whether texts set one after the other (each at its own size, else the style's) fit on one line. */
  fitsInline(runs: readonly InlineRun[], style?: TextStyle): boolean
  /** Draws texts one after the other on one line, each in its own size and colour or the style's, on a common baseline. */
  inline(runs: readonly InlineRun[], style?: TextStyle): void
  /** Starts a new page when fewer than `height` mm remain. */
  ensure(height: number): void
  image(picture: string, height?: number, width?: number, x?: number): void
  drawing(draw: (doc: Doc, y: number) => void, height: number): void
  /** The height a text would take. */
  measure(text: string, style?: TextStyle): number
  getY(): number
  setY(y: number): void
  readonly bottom: number
}

/** The flowing writer over a document: text is wrapped to the grid and continues on new pages. */
export function report_flow(doc: Doc, options: FlowOptions): ReportFlow {
  let y = options.firstY
  let running: string | undefined
  const startPage = () => {
    doc.addPage()
    y = options.onPage ? options.onPage(doc, running) : GRID.top
    if (!options.onPage && running) {
      set_style(doc, 8, true, '#627859')
      const lines = wrap(doc, running, GRID.width)
      lines.forEach((line, i) => doc.text(line, GRID.left, y + i * 3.7))
      y += lines.length * 3.7 + 5
    }
  }
  const styleOf = (style: TextStyle) => ({
    size: style.size ?? options.size,
    bold: style.bold ?? false,
    color: style.color ?? options.color,
    indent: style.indent ?? 0,
    rightRoom: style.rightRoom ?? 0,
    gap: style.gap ?? options.gap,
  })
  const linesOf = (text: string, s: ReturnType<typeof styleOf>) => {
    set_style(doc, s.size, s.bold, s.color)
    return wrap(doc, text, GRID.width - s.indent - s.rightRoom)
  }
  const flow: ReportFlow = {
    doc,
    bottom: options.bottom,
    page(title) {
      running = title
      startPage()
    },
    ensure(height) {
      if (y + height > options.bottom) startPage()
    },
    measure(text, style = {}) {
      const s = styleOf(style)
      return linesOf(text, s).length * line_height(s.size, options.lineFactor) + s.gap
    },
    paragraph(text, style = {}) {
      const s = styleOf(style)
      const lines = linesOf(text, s)
      const step = line_height(s.size, options.lineFactor)
      // A paragraph that fits on a page but not on the rest of this one starts on the next page.
      if (y + lines.length * step > options.bottom && lines.length * step <= options.bottom - GRID.top) startPage()
      for (const line of lines) {
        if (y + step > options.bottom) startPage()
        set_style(doc, s.size, s.bold, s.color)
        // y is the top of the line; the baseline sits one font size below it.
        doc.text(line, GRID.left + s.indent, y + s.size * PT_MM)
        y += step
      }
      y += s.gap
    },
    fitsInline(runs, style = {}) {
      const s = styleOf(style)
      if (runs.some((run) => /[\r\n]/.test(run.text))) return false
      const width = runs.reduce((sum, run) => {
        set_style(doc, run.size ?? s.size, s.bold, s.color)
        return sum + doc.getTextWidth(run.text)
      }, 0)
      return width <= GRID.width - s.indent - s.rightRoom
    },
    inline(runs, style = {}) {
      const s = styleOf(style)
      const size = Math.max(...runs.map((run) => run.size ?? s.size))
      const step = line_height(size, options.lineFactor)
      if (y + step > options.bottom) startPage()
      let x = GRID.left + s.indent
      for (const run of runs) {
        set_style(doc, run.size ?? s.size, s.bold, run.color ?? s.color)
        doc.text(run.text, x, y + size * PT_MM)
        x += doc.getTextWidth(run.text)
      }
      y += step + s.gap
    },
    image(picture, height = 60, width: number = GRID.width, x: number = GRID.left) {
      flow.ensure(height + 4)
      doc.addImage(picture, picture.startsWith('data:image/png') ? 'PNG' : 'JPEG', x, y, width, height)
      y += height + 4
    },
    drawing(draw, height) {
      flow.ensure(height + 4)
      draw(doc, y)
      y += height + 4
    },
    getY: () => y,
    setY(next) {
      y = next
    },
  }
  return flow
}
