// Reading a chosen file into the bounded document record, by its extension, within 45 seconds. Nothing
// of the file is sent anywhere here; the result is validated whole before it is returned.

import { PlannerError } from '../core/messages'
import { parse_csv } from './cargoCsv'
import { MAX_TABLE_ROWS } from './cargoRows'
import type { CanvasPort } from './documentCanvas'
import { read_image_page } from './documentImage'
import { read_pdf_pages } from './documentPdf'
import { FILE_SIZE, NOT_A_TEXT_FILE, READ_TIMED_OUT, SHEET_TOO_LARGE, UNSUPPORTED_DOCUMENT } from './documentTexts'
import { read_workbook_pages } from './documentWorkbook'
import { clean_document_name, DocumentImportLimits, validate_import_document, type ImportDocument, type ImportPage } from './importDocument'
import { MAX_SHEET_COLUMNS } from './xlsxRows'

export const READ_LIMIT_MS = 45_000

export interface DocumentFile {
  readonly name: string
  readonly size: number
  arrayBuffer(): Promise<ArrayBuffer>
}

export interface DocumentReaders {
  /** The PDF library, loaded when a PDF is read. */
  loadPdf(): Promise<Pick<typeof import('pdfjs-dist'), 'getDocument'>>
  canvases: CanvasPort
}

export interface ReadOptions {
  renderAllPDFPages?: boolean
}

function textOf(bytes: Uint8Array): string {
  const text = new TextDecoder().decode(bytes)
  if (text.includes('\0')) throw new PlannerError(NOT_A_TEXT_FILE)
  return text
}

async function pagesOf(file: DocumentFile, kind: string, readers: DocumentReaders, options: ReadOptions, signal: AbortSignal) {
  const bytes = new Uint8Array(await file.arrayBuffer())
  signal.throwIfAborted()
  switch (kind) {
    case 'pdf':
      return { kind: 'pdf' as const, pages: await read_pdf_pages(bytes, await readers.loadPdf(), readers.canvases, { renderAllPages: options.renderAllPDFPages === true, signal }) }
    case 'png':
    case 'jpg':
    case 'jpeg':
    case 'webp':
      return { kind: 'image' as const, pages: [{ page: 1, text: '', imageDataUrl: await read_image_page(bytes, readers.canvases) }] }
    case 'xlsx':
      return { kind: 'table' as const, pages: await read_workbook_pages(bytes) }
    case 'csv': {
      const text = textOf(bytes)
      const rows = parse_csv(text)
      if (rows.length > MAX_TABLE_ROWS || rows.some((row) => row.length > MAX_SHEET_COLUMNS)) throw new PlannerError(SHEET_TOO_LARGE)
      return { kind: 'table' as const, pages: [{ page: 1, text }] }
    }
    case 'txt':
      return { kind: 'text' as const, pages: [{ page: 1, text: textOf(bytes) }] }
    default:
      throw new PlannerError(UNSUPPORTED_DOCUMENT)
  }
}

/** Rejects when either signal fires: with the caller's reason for an abort, with the time-limit message for the limit. */
function untilStopped(caller: AbortSignal, both: AbortSignal): Promise<never> {
  return new Promise((_, reject) => {
    const fail = () => reject(caller.aborted ? caller.reason : new PlannerError(READ_TIMED_OUT))
    if (both.aborted) fail()
    else both.addEventListener('abort', fail, { once: true })
  })
}

export async function read_import_document(file: DocumentFile, signal: AbortSignal, readers: DocumentReaders, options: ReadOptions = {}): Promise<ImportDocument> {
  if (file.size < 1 || file.size > DocumentImportLimits.fileBytes) throw new PlannerError(FILE_SIZE)
  const name = clean_document_name(file.name)
  const dot = file.name.lastIndexOf('.')
  const extension = dot === -1 ? '' : file.name.slice(dot + 1).toLowerCase()
  const limit = AbortSignal.timeout(READ_LIMIT_MS)
  const both = AbortSignal.any([signal, limit])
  const read = pagesOf(file, extension, readers, options, both)
  // A read stopped by the limit may still fail afterwards; that failure is no longer anyone's to show.
  read.catch(() => undefined)
  const { kind, pages } = await Promise.race([read, untilStopped(signal, both)])
  return validate_import_document({ name, kind, pages: pages satisfies ImportPage[] })
}
