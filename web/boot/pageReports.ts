// The page's report modules for the store: loaded with the first report, they draw a document and hand it
// to the store's delivery; where the host has no save dialog the browser downloads it.
import type { ReportPort } from '../session/exports/exportsSlice'

export const pageReports: ReportPort = {
  load: async (kind, deliver) => (await import('../ui/reports/reports')).report_renderer(kind, deliver),
  download: async (document, fileName) => (await import('../ui/reports/pdfDownload')).download_pdf(document, fileName),
}
