// The pages of a PDF as text, and as a picture where the text is too thin to carry a packing list (a
// scan, a photo pasted into a page). The PDF library runs with nothing that could execute the file's
// content: no eval, no font faces, no system fonts, no XFA forms, and it stops at the first error.

import { PlannerError } from '../core/messages'
import { encode_canvas, type CanvasPort } from './documentCanvas'
import { NOT_A_PDF, TOO_MANY_IMAGES, TOO_MANY_PDF_PAGES, TOO_MUCH_TEXT } from './documentTexts'
import { DocumentImportLimits, type ImportPage } from './importDocument'

/** Pages with less text than this are sent as pictures too. */
export const MIN_PAGE_TEXT = 30

type PdfLibrary = Pick<typeof import('pdfjs-dist'), 'getDocument'>

export interface PdfReadOptions {
  /** Sends every page as a picture (a scan whose text layer cannot be trusted). */
  renderAllPages: boolean
  signal?: AbortSignal
}

interface TextPiece {
  str?: string
  hasEOL?: boolean
}

interface TextStreamPage {
  streamTextContent(): ReadableStream<{ items: readonly unknown[] }>
}

/**
 * The page's text items, read chunk by chunk. The library's own getTextContent iterates the stream with
 * `for await`, which WebKit's streams do not support, so every PDF failed there; a reader works in every
 * engine.
 */
export async function page_text_items(page: TextStreamPage): Promise<TextPiece[]> {
  const reader = page.streamTextContent().getReader()
  const items: TextPiece[] = []
  try {
    for (;;) {
      const { value, done } = await reader.read()
      if (done) return items
      for (const item of value.items) items.push(item as TextPiece)
    }
  } finally {
    reader.releaseLock()
  }
}

/** The text items joined: a line break after an item that ends a line, a space otherwise. */
export function page_text(items: readonly TextPiece[]): string {
  return items
    .filter((item) => typeof item.str === 'string')
    .map((item) => item.str + (item.hasEOL ? '\n' : ' '))
    .join('')
    .trim()
}

const PDF_MAGIC = [0x25, 0x50, 0x44, 0x46, 0x2d] // "%PDF-"

export async function read_pdf_pages(bytes: Uint8Array, pdf: PdfLibrary, canvases: CanvasPort, options: PdfReadOptions): Promise<ImportPage[]> {
  if (!PDF_MAGIC.every((b, i) => bytes[i] === b)) throw new PlannerError(NOT_A_PDF)
  const parameters = {
    data: bytes.slice(),
    isEvalSupported: false,
    useSystemFonts: false,
    disableFontFace: true,
    enableXfa: false,
    stopAtErrors: true,
    maxImageSize: DocumentImportLimits.imagePixels,
  }
  const task = pdf.getDocument(parameters)
  const stop = () => void task.destroy()
  options.signal?.addEventListener('abort', stop)
  try {
    const document = await task.promise
    if (document.numPages > DocumentImportLimits.pages) throw new PlannerError(TOO_MANY_PDF_PAGES)
    if (options.renderAllPages && document.numPages > DocumentImportLimits.images) throw new PlannerError(TOO_MANY_IMAGES)
    const pages: ImportPage[] = []
    let characters = 0
    let images = 0
    for (let number = 1; number <= document.numPages; number++) {
      options.signal?.throwIfAborted()
      const page = await document.getPage(number)
      const text = page_text(await page_text_items(page))
      characters += text.length
      if (characters > DocumentImportLimits.textCharacters) throw new PlannerError(TOO_MUCH_TEXT)
      if (!options.renderAllPages && text.length >= MIN_PAGE_TEXT) {
        pages.push({ page: number, text })
        continue
      }
      if (++images > DocumentImportLimits.images) throw new PlannerError(TOO_MANY_IMAGES)
      const natural = page.getViewport({ scale: 1 })
      const viewport = page.getViewport({ scale: Math.min(2, DocumentImportLimits.imageSide / Math.max(natural.width, natural.height)) })
      const canvas = canvases.create(Math.floor(viewport.width), Math.floor(viewport.height))
      const render = { canvas: null, canvasContext: canvas.context, viewport } as unknown as Parameters<typeof page.render>[0]
      await page.render(render).promise
      pages.push({ page: number, text, imageDataUrl: await encode_canvas(canvas) })
    }
    return pages
  } finally {
    options.signal?.removeEventListener('abort', stop)
    await task.destroy()
  }
}
