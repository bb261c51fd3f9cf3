import { jsPDF } from 'jspdf'
import { describe, expect, it } from 'vitest'
import { jpegOf, nodeCanvasPort } from '../../tests/support/nodeCanvas'
import { loadNodePdf } from '../../tests/support/nodePdf'
import { read_import_document } from './readImportDocument'

const readers = { loadPdf: loadNodePdf, canvases: nodeCanvasPort }
const FILE_SIZE = 'Файл должен быть от 1 байта до 10 МБ.'
const TOO_MANY_PAGES = 'Разделите PDF: за один импорт поддерживается до 20 страниц.'
const TOO_MANY_IMAGES = 'Разделите скан: за один импорт поддерживается до 6 изображений.'
const DOCUMENT_INVALID = 'Документ слишком большой или в нём нет читаемых страниц.'

const letters = (n: number) => Array.from({ length: n }, (_, i) => String.fromCharCode(65 + (i % 26))).join('')

/** A PDF with one line of text per page. */
function pdfOf(pageTexts: readonly string[]): File {
  const pdf = new jsPDF()
  pageTexts.forEach((text, i) => {
    if (i > 0) pdf.addPage()
    pdf.text(text, 10, 20)
  })
  return new File([pdf.output('arraybuffer')], 'list.pdf')
}

const read = (file: File, renderAllPDFPages = false) => read_import_document(file, new AbortController().signal, readers, { renderAllPDFPages })

describe('read_import_document: PDF', () => {
  it('sends a page of 29 text characters as an image too, and one of 30 as text only', async () => {
    const document = await read(pdfOf([letters(29), letters(30)]))
    expect(document.kind).toBe('pdf')
    expect(document.pages.map((p) => ({ page: p.page, text: p.text.length, image: p.imageDataUrl !== undefined }))).toEqual([
      { page: 1, text: 29, image: true },
      { page: 2, text: 30, image: false },
    ])
    expect(document.pages[0]!.imageDataUrl).toMatch(/^data:image\/jpeg;base64,/)
  })

  it('reads the text where streams cannot be iterated with for await, as in WebKit', async () => {
    const iterator = Object.getOwnPropertyDescriptor(ReadableStream.prototype, Symbol.asyncIterator)
    delete (ReadableStream.prototype as unknown as Record<symbol, unknown>)[Symbol.asyncIterator]
    try {
      const document = await read(pdfOf(['Crate A 120 x 80 x 90 cm 4 pcs']))
      expect(document.pages).toEqual([{ page: 1, text: 'Crate A 120 x 80 x 90 cm 4 pcs' }])
    } finally {
      if (iterator) Object.defineProperty(ReadableStream.prototype, Symbol.asyncIterator, iterator)
    }
  })

  it.each([
    { pages: 20, renderAll: false, error: null },
    { pages: 21, renderAll: false, error: TOO_MANY_PAGES },
    { pages: 6, renderAll: true, error: null },
    { pages: 7, renderAll: true, error: TOO_MANY_IMAGES },
    // The seventh page thin enough to be sent as a picture is one too many as well.
    { pages: 7, renderAll: false, thin: true, error: TOO_MANY_IMAGES },
  ])('$pages pages (every page as an image: $renderAll) → $error', async ({ pages, renderAll, thin, error }) => {
    const file = pdfOf(Array.from({ length: pages }, (_, i) => (thin ? `page ${i + 1}` : `${letters(40)} ${i + 1}`)))
    const reading = read(file, renderAll)
    if (error) await expect(reading).rejects.toThrow(error)
    else expect((await reading).pages).toHaveLength(pages)
  })

  it('refuses a file that does not begin as a PDF', async () => {
    await expect(read(new File(['<html>not a pdf</html>'], 'list.pdf'))).rejects.toThrow('Файл не является PDF.')
  })
})

describe('read_import_document: files', () => {
  it.each([
    { size: 0, error: FILE_SIZE },
    { size: 10_000_001, error: FILE_SIZE },
    // At the limit the size passes and the text bound decides.
    { size: 10_000_000, error: DOCUMENT_INVALID },
  ])('a text file of $size bytes → $error', async ({ size, error }) => {
    await expect(read(new File([new Uint8Array(size).fill(0x61)], 'list.txt'))).rejects.toThrow(error)
  })

  it.each([
    { name: 'a\u0001b/c\\d.TXT', text: 'Box 10 x 20 cm', want: { name: 'a_b_c_d.TXT', kind: 'text' } },
    { name: 'list.csv', text: 'name;qty\nBox;2', want: { name: 'list.csv', kind: 'table' } },
  ])('reads $name as one page with a cleaned name', async ({ name, text, want }) => {
    const document = await read(new File([text], name))
    expect(document).toEqual({ ...want, pages: [{ page: 1, text }] })
  })

  it.each([
    { name: 'list.txt', content: 'Box\u0000', error: 'Файл не является текстовым.' },
    { name: 'list.csv', content: Array.from({ length: 502 }, () => 'a').join('\n'), error: 'Электронная таблица слишком большая: поддерживается до 500 строк и 100 столбцов.' },
    { name: 'list.docx', content: 'x', error: 'Поддерживаются PDF, XLSX, CSV, TXT, PNG, JPEG и WebP.' },
  ])('refuses $name: $error', async ({ name, content, error }) => {
    await expect(read(new File([content], name))).rejects.toThrow(error)
  })

  it('scales a photo to at most 1280 pixels on its longer side', async () => {
    const document = await read(new File([jpegOf(2560, 640) as BlobPart], 'photo.jpg'))
    expect(document.kind).toBe('image')
    const { createCanvas, loadImage } = await import('@napi-rs/canvas')
    const image = await loadImage(Buffer.from(document.pages[0]!.imageDataUrl!.split(',')[1]!, 'base64'))
    expect([image.width, image.height, typeof createCanvas]).toEqual([1280, 320, 'function'])
  })

  it('refuses a picture whose header declares more than 40 megapixels before decoding it', async () => {
    const png = new Uint8Array(64)
    png.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82])
    new DataView(png.buffer).setUint32(16, 8000)
    new DataView(png.buffer).setUint32(20, 5001)
    await expect(read(new File([png], 'scan.png'))).rejects.toThrow('Изображение слишком большое.')
  })

  it('gives the caller\'s abort, not a document', async () => {
    const controller = new AbortController()
    controller.abort()
    await expect(read_import_document(pdfOf([letters(40)]), controller.signal, readers)).rejects.toMatchObject({ name: 'AbortError' })
  })
})
