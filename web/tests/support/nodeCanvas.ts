// The document reader's drawing surface outside the browser, on the native canvas the PDF library
// itself uses under Node: real rendering and real JPEG encoding.
import { createCanvas, loadImage } from '@napi-rs/canvas'
import type { CanvasPort, DocumentCanvas } from '../../engine/io/documentCanvas'

export const nodeCanvasPort: CanvasPort = {
  create(width, height): DocumentCanvas {
    const canvas = createCanvas(width, height)
    const context = canvas.getContext('2d')
    context.fillStyle = '#ffffff'
    context.fillRect(0, 0, width, height)
    return { context, toJpegDataUrl: async (quality) => canvas.toDataURL('image/jpeg', quality) }
  },
  async decodeImage(bytes) {
    const image = await loadImage(Buffer.from(bytes))
    return {
      width: image.width,
      height: image.height,
      drawOnto(canvas) {
        const context = canvas.context as ReturnType<ReturnType<typeof createCanvas>['getContext']>
        context.drawImage(image, 0, 0, context.canvas.width, context.canvas.height)
      },
      close: () => undefined,
    }
  },
}

/** A JPEG of the given size, as the bytes of a file. */
export function jpegOf(width: number, height: number): Uint8Array {
  const canvas = createCanvas(width, height)
  canvas.getContext('2d').fillRect(0, 0, width / 2, height / 2)
  return new Uint8Array(canvas.toBuffer('image/jpeg'))
}
