// Turns an SVG drawing into a picture for the PDF: drawn at twice its size, for print sharpness. Every
// drawing paints its own opaque background, which a JPEG needs.
// The picture is a JPEG of high quality: jsPDF embeds a JPEG as it is, while it decodes and re-encodes a PNG
// in script, which made long instructions take minutes.
// A long report draws hundreds of pictures. Left to the collector, each one's canvas pixels and decoded
// drawing (a document of its own for an SVG) stayed in the web process long after it was encoded, until
// building the instructions for a few hundred units ran the process out of memory. So one canvas draws
// every picture and is emptied as soon as the picture is encoded, and each image lets go of its drawing
// at once. The canvas is one the web view draws in software: a picture is read back as soon as it is drawn,
// and hundreds of drawings in a row on a GPU-backed canvas crashed the web view's compositor.
import { FRAME } from './reportTexts'

/** Turns an SVG drawing into a picture data URL; the page's is below, tests outside a browser bring their own. */
export type DiagramRenderer = (svg: string) => Promise<string>

let shared: HTMLCanvasElement | undefined

/** Draws the image at the given size and encodes it, in one synchronous step, so pictures never share the canvas. */
function encoded(image: HTMLImageElement, width: number, height: number): string {
  const canvas = (shared ??= document.createElement('canvas'))
  canvas.width = width
  canvas.height = height
  try {
    const context = canvas.getContext('2d', { willReadFrequently: true })
    if (!context) throw new Error(FRAME.diagramFailed)
    context.drawImage(image, 0, 0, width, height)
    return canvas.toDataURL('image/jpeg', 0.92)
  } finally {
    canvas.width = 0
    canvas.height = 0
  }
}

export async function render_report_diagram(svg: string): Promise<string> {
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }))
  const image = document.createElement('img')
  try {
    await new Promise<void>((resolve, reject) => {
      image.onload = () => resolve()
      image.onerror = () => reject(new Error(FRAME.diagramFailed))
      image.src = url
    })
    const width = image.naturalWidth
    const height = image.naturalHeight
    if (!width || !height) throw new Error(FRAME.diagramFailed)
    return encoded(image, width * 2, height * 2)
  } finally {
    image.onload = null
    image.onerror = null
    image.removeAttribute('src')
    URL.revokeObjectURL(url)
  }
}
