// File-type filters for the host's workspace dialogs and the media types the page may export.

export interface FileAccept {
  description: string
  extensions: string[]
}

export const workspaceOpenFilter: Readonly<FileAccept> = Object.freeze({
  description: 'Stowra workspace',
  extensions: Object.freeze(['.stowra', '.json']) as string[],
})

export const workspaceSaveFilter: Readonly<FileAccept> = Object.freeze({
  description: 'Stowra workspace',
  extensions: Object.freeze(['.stowra']) as string[],
})

export const exportableMediaTypes = [
  'application/json',
  'application/pdf',
  'text/csv',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
] as const

export type ExportableMediaType = (typeof exportableMediaTypes)[number]

export function normaliseMediaType(text: string): ExportableMediaType | null {
  const essence = text.split(';', 1)[0]!.trim().toLowerCase()
  return (exportableMediaTypes as readonly string[]).includes(essence) ? (essence as ExportableMediaType) : null
}
