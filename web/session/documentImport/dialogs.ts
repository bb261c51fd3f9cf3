// The document import room's dialog kind: the AI document import, opened from the cargo import, with
// its review of the extracted rows.
export type DocumentImportDialog = { kind: 'document-import' }
