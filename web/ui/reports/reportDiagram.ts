// Turns an SVG drawing into a picture for the PDF: drawn at twice its size, for print sharpness. Every
// drawing paints its own opaque background, which a JPEG needs.
// The picture is a JPEG of high quality: jsPDF embeds a JPEG as it is, while it decodes and re-encodes a PNG
// in script, which made long instructions take minutes.
import { FRAME } from './reportTexts'

/** Turns an SVG drawing into a picture data URL; the page's is below, tests outside a browser bring their own. */
export type DiagramRenderer = (svg: string) => Promise<string>

export async function render_report_diagram(svg: string): Promise<string> {
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }))
  try {
    const image = new Image()
    await new Promise<void>((resolve, reject) => {
      image.onload = () => resolve()
      image.onerror = () => reject(new Error(FRAME.diagramFailed))
      image.src = url
    })
    const width = image.naturalWidth
    const height = image.naturalHeight
    if (!width || !height) throw new Error(FRAME.diagramFailed)
    const canvas = document.createElement('canvas')
    canvas.width = width * 2
    canvas.height = height * 2
    const context = canvas.getContext('2d')
    if (!context) throw new Error(FRAME.diagramFailed)
    context.drawImage(image, 0, 0, canvas.width, canvas.height)
    return canvas.toDataURL('image/jpeg', 0.92)
  } finally {
    URL.revokeObjectURL(url)
  }
}
