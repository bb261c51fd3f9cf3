// A photo or scan as one page: its size is read from the header before anything is decoded, so a small
// file that would decode to gigapixels is refused unopened; then it is scaled to the sent image size.

import { PlannerError } from '../core/messages'
import { encode_canvas, type CanvasPort } from './documentCanvas'
import { IMAGE_TOO_LARGE } from './documentTexts'
import { DocumentImportLimits, jpeg_dimensions } from './importDocument'

const HEADER_BYTES = 16_384

const u32be = (b: Uint8Array, at: number) => ((b[at]! << 24) | (b[at + 1]! << 16) | (b[at + 2]! << 8) | b[at + 3]!) >>> 0
const u16le = (b: Uint8Array, at: number) => b[at]! | (b[at + 1]! << 8)
const u24le = (b: Uint8Array, at: number) => b[at]! | (b[at + 1]! << 8) | (b[at + 2]! << 16)
const ascii = (b: Uint8Array, at: number, length: number) => String.fromCharCode(...b.subarray(at, at + length))

function webpDimensions(b: Uint8Array): { width: number; height: number } | null {
  if (b.length < 30 || ascii(b, 0, 4) !== 'RIFF' || ascii(b, 8, 4) !== 'WEBP') return null
  const chunk = ascii(b, 12, 4)
  if (chunk === 'VP8 ') return { width: u16le(b, 26) & 0x3fff, height: u16le(b, 28) & 0x3fff }
  if (chunk === 'VP8L' && b[20] === 0x2f) {
    const bits = (b[21]! | (b[22]! << 8) | (b[23]! << 16) | (b[24]! << 24)) >>> 0
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 }
  }
  if (chunk === 'VP8X') return { width: u24le(b, 24) + 1, height: u24le(b, 27) + 1 }
  return null
}

/** The width and height the file's header declares; the type is told by the first byte. */
export function image_header_dimensions(bytes: Uint8Array): { width: number; height: number } | null {
  const head = bytes.subarray(0, HEADER_BYTES)
  if (head[0] === 137) return head.length >= 24 && ascii(head, 12, 4) === 'IHDR' ? { width: u32be(head, 16), height: u32be(head, 20) } : null
  if (head[0] === 255) return jpeg_dimensions(head)
  return webpDimensions(head)
}

/** The picture as a JPEG data URL whose longer side is at most the sent image size. */
export async function read_image_page(bytes: Uint8Array, canvases: CanvasPort): Promise<string> {
  const declared = image_header_dimensions(bytes)
  if (!declared || declared.width < 1 || declared.height < 1 || declared.width * declared.height > DocumentImportLimits.imagePixels) {
    throw new PlannerError(IMAGE_TOO_LARGE)
  }
  let image
  try {
    image = await canvases.decodeImage(bytes)
  } catch {
    throw new PlannerError(IMAGE_TOO_LARGE)
  }
  try {
    const same = image.width === declared.width && image.height === declared.height
    const swapped = image.width === declared.height && image.height === declared.width
    if (!same && !swapped) throw new PlannerError(IMAGE_TOO_LARGE)
    const scale = Math.min(1, DocumentImportLimits.imageSide / Math.max(image.width, image.height))
    const canvas = canvases.create(Math.max(1, Math.round(image.width * scale)), Math.max(1, Math.round(image.height * scale)))
    image.drawOnto(canvas)
    return await encode_canvas(canvas)
  } finally {
    image.close()
  }
}
