import { readFileSync } from 'node:fs'
import { beforeAll, describe, expect, it } from 'vitest'
import { LANGUAGE_CODES } from '../engine/i18n/languages'
import { loadNodePdf } from '../tests/support/nodePdf'
import { loadManualFonts, renderManualPdf, type ManualFonts } from './manual_pdf.mjs'
import { manualOutline, parseManual, spansText } from './manual_source.mjs'
import { manualAssetPath, manualSources } from './manuals.mjs'

const webDir = new URL('..', import.meta.url).pathname

const sources = manualSources(webDir)
const sourceOf = (language: string) => readFileSync(sources.find((s) => s.language === language)!.file, 'utf8')

describe('manual sources', () => {
  it('exist for every interface language and nothing else', () => {
    expect(sources.map((s) => s.language)).toEqual([...LANGUAGE_CODES].sort())
  })

  it('share one outline of sections, subsections and list lengths', () => {
    const reference = manualOutline(parseManual(sourceOf('en')))
    expect(reference.filter((o) => o === 'h2').length).toBeGreaterThanOrEqual(9)
    for (const { language } of sources) {
      expect({ language, outline: manualOutline(parseManual(sourceOf(language))) }).toEqual({ language, outline: reference })
    }
  })

  it('leave no Markdown marker unparsed', () => {
    for (const { language } of sources) {
      for (const block of parseManual(sourceOf(language))) {
        const texts = block.kind === 'list' ? block.items.map(spansText) : [spansText(block.spans)]
        for (const text of texts) expect({ language, text }).toEqual({ language, text: text.replace(/\*\*|^#+ /g, '') })
      }
    }
  })

  it('name the embedded PDFs the way the page fetches them', () => {
    expect(manualAssetPath('zh-CN')).toBe('manuals/Vessora-manual-zh-CN.pdf')
  })
})

async function extract(bytes: Uint8Array) {
  const pdfjs = await loadNodePdf()
  const task = pdfjs.getDocument({ data: bytes.slice(), useSystemFonts: false })
  const doc = await task.promise
  const pages: string[] = []
  for (let n = 1; n <= doc.numPages; n++) {
    const content = await (await doc.getPage(n)).getTextContent()
    pages.push(content.items.map((item) => ('str' in item ? item.str : '')).join(''))
  }
  await task.destroy()
  return pages
}

const squeeze = (text: string) => text.replace(/\s+/g, '')

describe('rendered manuals', () => {
  let fonts: ManualFonts
  beforeAll(() => {
    fonts = loadManualFonts(webDir)
  })

  it.each(['de', 'uk', 'zh-CN'])('%s: every heading and every character extracts back from a few pages', async (language) => {
    const source = sourceOf(language)
    const bytes = renderManualPdf({ source, language, fonts })
    expect(bytes.length).toBeLessThan(2 * 1024 * 1024)
    const pages = await extract(bytes)
    expect(pages.length).toBeGreaterThanOrEqual(2)
    expect(pages.length).toBeLessThanOrEqual(12)
    const all = squeeze(pages.join(''))
    const blocks = parseManual(source)
    for (const block of blocks) if (block.kind === 'heading') expect(all).toContain(squeeze(spansText(block.spans)))
    // Characters without a glyph or a text mapping would be missing here or come back as U+FFFD.
    const used = new Set(squeeze(blocks.flatMap((b) => (b.kind === 'list' ? b.items.map(spansText) : [spansText(b.spans)])).join('')))
    const missing = [...used].filter((ch) => !all.includes(ch))
    expect(missing).toEqual([])
    expect(all).not.toContain('\ufffd')
    // Every page carries the footer with its number.
    pages.forEach((text, i) => expect(text).toContain(`${i + 1} / ${pages.length}`))
  })

  it('renders the same bytes for the same source', () => {
    const source = sourceOf('en')
    expect(renderManualPdf({ source, language: 'en', fonts })).toEqual(renderManualPdf({ source, language: 'en', fonts }))
  })

  it('refuses a character that no bundled font can show', () => {
    expect(() => renderManualPdf({ source: '# Guide\n\nA sign ☃ here.', language: 'en', fonts })).toThrow(/no glyph/)
  })
})
