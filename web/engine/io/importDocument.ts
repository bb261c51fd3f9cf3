// The bounded record a document is read into before it is sent for extraction: text per page, and a
// small JPEG of the pages that have too little text to read. Everything sent is checked against it.

import { PlannerError } from '../core/messages'
import { z } from '../core/zodSetup'
import { redact_secrets } from '../workspace/redaction'
import { DOCUMENT_INVALID, TEXT_BLANK, TEXT_TOO_LONG } from './documentTexts'

export const DocumentImportLimits = {
  fileBytes: 10_000_000,
  pages: 20,
  images: 6,
  imageSide: 1280,
  imagePixels: 40_000_000,
  imageDataBytes: 600_000,
  totalImageBytes: 3_000_000,
  textCharacters: 100_000,
  drafts: 100,
  replyCharacters: 40_000,
  imageTokenAllowance: 32_768,
} as const

export type ImportDocumentKind = 'pdf' | 'image' | 'table' | 'text'

export interface ImportPage {
  page: number
  text: string
  imageDataUrl?: string
}

export interface ImportDocument {
  name: string
  kind: ImportDocumentKind
  pages: ImportPage[]
}

export const JPEG_DATA_URL_PREFIX = 'data:image/jpeg;base64,'

const PageSchema = z.strictObject({
  page: z.number().int().min(1).max(DocumentImportLimits.pages),
  text: z.string().max(DocumentImportLimits.textCharacters),
  imageDataUrl: z
    .string()
    .max(DocumentImportLimits.imageDataBytes)
    .regex(/^data:image\/jpeg;base64,[A-Za-z0-9+/]+={0,2}$/)
    .optional(),
})

const DocumentSchema = z.strictObject({
  name: z.string().min(1).max(160),
  kind: z.enum(['pdf', 'image', 'table', 'text']),
  pages: z.array(PageSchema).min(1).max(DocumentImportLimits.pages),
})

function base64Bytes(text: string): Uint8Array {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

/** Width and height from a JPEG's frame header, or null when it has none. */
export function jpeg_dimensions(bytes: Uint8Array): { width: number; height: number } | null {
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) return null
  let at = 2
  while (at + 9 < bytes.length) {
    if (bytes[at] !== 0xff) return null
    const marker = bytes[at + 1]!
    if (marker === 0xff) {
      at++
      continue
    }
    const length = (bytes[at + 2]! << 8) | bytes[at + 3]!
    // Start-of-frame markers, except the define-Huffman, JPEG-extension and arithmetic-table ones.
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return { height: (bytes[at + 5]! << 8) | bytes[at + 6]!, width: (bytes[at + 7]! << 8) | bytes[at + 8]! }
    }
    at += 2 + length
  }
  return null
}

function imageFits(dataUrl: string): boolean {
  const size = jpeg_dimensions(base64Bytes(dataUrl.slice(JPEG_DATA_URL_PREFIX.length)))
  return size !== null && size.width > 0 && size.height > 0 && Math.max(size.width, size.height) <= DocumentImportLimits.imageSide
}

/** The document when it keeps every bound; otherwise "too large or no readable pages". */
export function validate_import_document(value: unknown): ImportDocument {
  const parsed = DocumentSchema.safeParse(value)
  if (!parsed.success) throw new PlannerError(DOCUMENT_INVALID)
  const document = parsed.data as ImportDocument
  const pages = document.pages
  const increasing = pages.every((p, i) => i === 0 || p.page > pages[i - 1]!.page)
  const text = pages.reduce((sum, p) => sum + p.text.length, 0)
  const images = pages.filter((p) => p.imageDataUrl !== undefined)
  const imageCharacters = images.reduce((sum, p) => sum + p.imageDataUrl!.length, 0)
  const readable = pages.some((p) => p.text.trim() !== '' || p.imageDataUrl !== undefined)
  const fits =
    increasing &&
    readable &&
    text <= DocumentImportLimits.textCharacters &&
    images.length <= DocumentImportLimits.images &&
    imageCharacters <= DocumentImportLimits.totalImageBytes &&
    images.every((p) => imageFits(p.imageDataUrl!))
  if (!fits) throw new PlannerError(DOCUMENT_INVALID)
  return document
}

/** A file name fit to be shown and sent: no control characters or path separators, no key-shaped text. */
export function clean_document_name(name: string): string {
  const cleaned = redact_secrets(name.replace(/[\u0000-\u001f/\\]/g, '_')).slice(0, 160)
  return cleaned === '' ? 'document' : cleaned
}

/** A typed or dictated description as a one-page document. */
export function text_import_document(text: string): ImportDocument {
  if (text.trim() === '') throw new PlannerError(TEXT_BLANK)
  if (text.length > DocumentImportLimits.textCharacters) throw new PlannerError(TEXT_TOO_LONG)
  return validate_import_document({ name: 'text', kind: 'text', pages: [{ page: 1, text }] })
}
