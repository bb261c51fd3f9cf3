// The document reader as the page runs it: the PDF library fetched on first use with its own worker, and
// pages and pictures drawn on an OffscreenCanvas.

import { offscreenCanvasPort } from '../../engine/io/documentCanvas'
import { read_import_document, type DocumentFile, type DocumentReaders, type ReadOptions } from '../../engine/io/readImportDocument'
import type { ImportDocument } from '../../engine/io/importDocument'

export const pageDocumentReaders: DocumentReaders = {
  async loadPdf() {
    const pdf = await import('pdfjs-dist')
    pdf.GlobalWorkerOptions.workerPort ??= new Worker(new URL('pdfjs-dist/build/pdf.worker.min.mjs', import.meta.url), { type: 'module', name: 'pdf.worker' })
    return pdf
  },
  canvases: offscreenCanvasPort,
}

/** Reads a chosen file for the document import, within its 45 s limit. */
export function read_document_for_import(file: DocumentFile, signal: AbortSignal, options: ReadOptions = {}): Promise<ImportDocument> {
  return read_import_document(file, signal, pageDocumentReaders, options)
}
