// The drawing surface a page or picture is rendered onto before it is sent: the page gives an
// OffscreenCanvas, anything else with the same two calls will do. Its JPEG encoding is bounded here.

import { PlannerError } from '../core/messages'
import { IMAGE_RESOLUTION_TOO_HIGH } from './documentTexts'
import { DocumentImportLimits } from './importDocument'

export interface DocumentCanvas {
  /** The 2D context the PDF library or an image draw on. */
  readonly context: unknown
  /** The canvas as a JPEG data URL at the given quality (0 to 1). */
  toJpegDataUrl(quality: number): Promise<string>
}

export interface DocumentImage {
  readonly width: number
  readonly height: number
  /** Draws the image, with its stored orientation applied, scaled onto the whole canvas. */
  drawOnto(canvas: DocumentCanvas): void
  close(): void
}

export interface CanvasPort {
  create(width: number, height: number): DocumentCanvas
  decodeImage(bytes: Uint8Array): Promise<DocumentImage>
}

/** JPEG at 0.8, else at 0.5; an image still too large for one page's allowance is refused. */
export async function encode_canvas(canvas: DocumentCanvas): Promise<string> {
  const limit = DocumentImportLimits.imageDataBytes
  const good = await canvas.toJpegDataUrl(0.8)
  if (good.length <= limit) return good
  const smaller = await canvas.toJpegDataUrl(0.5)
  if (smaller.length <= limit) return smaller
  throw new PlannerError(IMAGE_RESOLUTION_TOO_HIGH)
}

async function base64Of(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer())
  let binary = ''
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000))
  return btoa(binary)
}

/** The page's surface: an OffscreenCanvas, and pictures decoded by the browser with their orientation. */
export const offscreenCanvasPort: CanvasPort = {
  create(width, height) {
    const canvas = new OffscreenCanvas(width, height)
    const context = canvas.getContext('2d')
    if (!context) throw new PlannerError(IMAGE_RESOLUTION_TOO_HIGH)
    // JPEG has no transparency: a transparent page would turn black.
    context.fillStyle = '#ffffff'
    context.fillRect(0, 0, width, height)
    return {
      context,
      async toJpegDataUrl(quality) {
        return `data:image/jpeg;base64,${await base64Of(await canvas.convertToBlob({ type: 'image/jpeg', quality }))}`
      },
    }
  },
  async decodeImage(bytes) {
    const bitmap = await createImageBitmap(new Blob([bytes as BlobPart]), { imageOrientation: 'from-image' })
    return {
      width: bitmap.width,
      height: bitmap.height,
      drawOnto(canvas) {
        const context = canvas.context as OffscreenCanvasRenderingContext2D
        context.drawImage(bitmap, 0, 0, context.canvas.width, context.canvas.height)
      },
      close: () => bitmap.close(),
    }
  },
}
