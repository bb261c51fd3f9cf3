// The report fonts: fetched from the page's own assets the first time a report needs them and kept for
// the life of the page as the base64 text jsPDF takes. A failed fetch is forgotten, so the next report
// tries again. The Chinese font is several megabytes and is fetched only for a document with Chinese text,
// the fallback face only for a document with text the report font cannot draw.
import { FRAME } from './reportTexts'

export const LATIN_FONT = '/fonts/ReportSans.ttf'
export const LATIN_BOLD_FONT = '/fonts/ReportSans-Bold.ttf'
export const CHINESE_FONT = '/fonts/ReportChinese.ttf'
/** The face for a text in a script the report font lacks (Arabic, Armenian, Georgian…), fetched only for such a text. */
export const FALLBACK_FONT = '/fonts/ReportFallback.ttf'
export const FALLBACK_BOLD_FONT = '/fonts/ReportFallback-Bold.ttf'

/** Gives the bytes of a font by its path; rejects when it cannot. */
export type FontLoader = (path: string) => Promise<Uint8Array>

const BASE64_PIECE = 8192
const cache = new Map<string, Promise<string>>()

const fetchFont: FontLoader = async (path) => {
  const response = await fetch(path)
  if (!response.ok) throw new Error(FRAME.fontFailed)
  return new Uint8Array(await response.arrayBuffer())
}

/** Base64 in pieces: one call over megabytes of bytes would overflow the argument list. */
function base64_of(bytes: Uint8Array): string {
  const parts: string[] = []
  for (let at = 0; at < bytes.length; at += BASE64_PIECE) parts.push(String.fromCharCode(...bytes.subarray(at, at + BASE64_PIECE)))
  return btoa(parts.join(''))
}

async function loadOnce(path: string, loader: FontLoader): Promise<string> {
  let bytes: Uint8Array
  try {
    bytes = await loader(path)
  } catch {
    throw new Error(FRAME.fontFailed)
  }
  if (bytes.length === 0) throw new Error(FRAME.fontFailed)
  return base64_of(bytes)
}

/** One font as base64; a supplied loader bypasses the page's cache. */
export function load_report_font(path: string, loader?: FontLoader): Promise<string> {
  if (loader) return loadOnce(path, loader)
  let pending = cache.get(path)
  if (!pending) {
    pending = loadOnce(path, fetchFont)
    cache.set(path, pending)
    pending.catch(() => cache.delete(path))
  }
  return pending
}

const CJK = /[\u2E80-\u9FFF\uF900-\uFAFF]/

/** Whether a text holds a character the Latin report font lacks and the Chinese one carries. */
export function has_cjk(text: string): boolean {
  return CJK.test(text)
}
