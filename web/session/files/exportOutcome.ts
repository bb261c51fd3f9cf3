// A finished file handed to the workspace controller's file port, and what its answer means as an operation
// outcome: one reading for every export the page makes (reports, cargo tables, project files, cloud copies).
import type { ExportFile } from '../../engine/io/cargoCsv'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { ExportResult } from './fileOperations'

/** The part of the workspace controller an export needs. */
export interface BlobExporter {
  exportBlob(blob: Blob, name: string): Promise<ExportResult>
}

export function export_outcome(result: ExportResult): OperationOutcome {
  if (result.status === 'saved') return { status: 'ok', delivery: 'durable' }
  if (result.status === 'cancelled') return { status: 'cancelled' }
  return { status: 'error', code: result.error.code }
}

/** Exports a blob; a port that throws is an internal error, never an unhandled rejection. */
export async function export_blob(exporter: BlobExporter, blob: Blob, name: string): Promise<OperationOutcome> {
  try {
    return export_outcome(await exporter.exportBlob(blob, name))
  } catch {
    return { status: 'error', code: 'internal' }
  }
}

export const export_file = (exporter: BlobExporter, file: ExportFile): Promise<OperationOutcome> =>
  export_blob(exporter, new Blob([file.data as BlobPart], { type: file.mediaType }), file.fileName)
