// What a report needs outside the browser, for tests that draw real PDFs under Node: the fonts the page
// serves, read through the build's own font step, and the diagrams rasterised by the native canvas.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createCanvas, loadImage } from '@napi-rs/canvas'
import type { jsPDF } from 'jspdf'
import { reportFonts } from '../../tooling/reportFonts.mjs'
import type { FontLoader } from '../../ui/reports/reportFonts'

const WEB = fileURLToPath(new URL('../..', import.meta.url))
let fonts: Map<string, Uint8Array> | undefined

/** The report fonts by the path the page fetches them from. */
export const nodeFontLoader: FontLoader = async (path) => {
  fonts ??= reportFonts(WEB)
  const bytes = fonts.get(path.replace(/^\//, ''))
  if (!bytes) throw new Error(`no report font ${path}`)
  return bytes
}

/** The diagram as the page makes it: drawn at twice its size, as a JPEG. */
export async function nodeDiagram(svg: string): Promise<string> {
  const image = await loadImage(Buffer.from(svg))
  const canvas = createCanvas(image.width * 2, image.height * 2)
  canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height)
  return canvas.toDataURL('image/jpeg', 0.92)
}

/** The text of each page as pdftotext reads it (one text per page, in reading order). */
export function pdfPages(doc: jsPDF): string[] {
  const dir = mkdtempSync(join(tmpdir(), 'stowra-report-'))
  try {
    const file = join(dir, 'report.pdf')
    writeFileSync(file, Buffer.from(doc.output('arraybuffer')))
    return execFileSync('pdftotext', ['-layout', '-enc', 'UTF-8', file, '-'], { encoding: 'utf8' }).split('\f').slice(0, -1)
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}
