// Builds the user manuals: every assets/manual/<language>.md becomes the PDF that the
// page serves at "manuals/Vessora-manual-<language>.pdf" and saves for the user.
// PDFs are cached under node_modules/.cache by a hash of the source, the generator
// and the fonts, so a rebuild with unchanged manuals only copies bytes.
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { LIBERATION_DIR, loadManualFonts, renderManualPdf } from './manual_pdf.mjs'

const TOOLING = dirname(fileURLToPath(import.meta.url))
const GENERATOR_FILES = ['manuals.mjs', 'manual_pdf.mjs', 'manual_source.mjs', 'woff2.mjs'].map((f) => join(TOOLING, f))

export const manualAssetPath = (language) => `manuals/Vessora-manual-${language}.pdf`

/** The manual sources: language code → Markdown file, in code order. */
export function manualSources(webDir) {
  const folder = join(webDir, 'assets', 'manual')
  return readdirSync(folder)
    .filter((name) => name.endsWith('.md'))
    .sort()
    .map((name) => ({ language: name.slice(0, -3), file: join(folder, name) }))
}

function generatorKey(webDir) {
  const hash = createHash('sha256')
  for (const file of GENERATOR_FILES) hash.update(readFileSync(file))
  hash.update(readFileSync(join(webDir, 'node_modules', 'jspdf', 'package.json')))
  for (const face of ['LiberationSans-Regular.ttf', 'LiberationSans-Bold.ttf']) {
    const stat = statSync(join(LIBERATION_DIR, face))
    hash.update(`${face}:${stat.size}:${stat.mtimeMs}`)
  }
  hash.update(readFileSync(join(webDir, 'node_modules', 'noto-sans-sc', 'package.json')))
  return hash.digest('hex')
}

/**
 * Renders (or takes from the cache) every manual.
 * @returns {{ language: string, fileName: string, bytes: Uint8Array }[]}
 */
export function buildManuals(webDir) {
  const cacheDir = join(webDir, 'node_modules', '.cache', 'stowra-manuals')
  mkdirSync(cacheDir, { recursive: true })
  const base = generatorKey(webDir)
  let fonts = null
  return manualSources(webDir).map(({ language, file }) => {
    const source = readFileSync(file, 'utf8')
    const key = createHash('sha256').update(base).update(language).update('\0').update(source).digest('hex')
    const cached = join(cacheDir, `${key}.pdf`)
    let bytes
    if (existsSync(cached)) bytes = new Uint8Array(readFileSync(cached))
    else {
      fonts ??= loadManualFonts(webDir)
      bytes = renderManualPdf({ source, language, fonts })
      // Written under a temporary name first so that a stopped build never leaves half a PDF in the cache.
      const partial = `${cached}.${process.pid}.part`
      writeFileSync(partial, bytes)
      renameSync(partial, cached)
    }
    return { language, fileName: manualAssetPath(language), bytes }
  })
}

/** @returns {import('vite').Plugin} */
export function bundledManuals(webDir) {
  return {
    name: 'stowra-bundled-manuals',
    apply: 'build',
    generateBundle() {
      for (const manual of buildManuals(webDir)) this.emitFile({ type: 'asset', fileName: manual.fileName, source: manual.bytes })
    },
  }
}
