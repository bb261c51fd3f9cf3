// Delivery where the page has no desktop host: the browser downloads the document.
import type { OperationOutcome } from '../../host/services/outcomes'
import type { PdfDocument } from '../../session/files/fileOperations'

export function download_pdf(document: PdfDocument, fileName: string): Promise<OperationOutcome> {
  const url = URL.createObjectURL(new Blob([document.output('arraybuffer')], { type: 'application/pdf' }))
  const link = window.document.createElement('a')
  link.href = url
  link.download = fileName
  link.click()
  setTimeout(() => URL.revokeObjectURL(url), 30_000)
  return Promise.resolve({ status: 'ok', delivery: 'download' })
}
