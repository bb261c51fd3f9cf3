// The report fonts the page serves from its own origin: Liberation Sans (Debian's fonts-liberation2)
// as "fonts/ReportSans.ttf" and its bold, Noto Sans SC as one TrueType file,
// "fonts/ReportChinese.ttf", and DejaVu Sans (Debian's fonts-dejavu-core) and its bold as
// "fonts/ReportFallback.ttf", the face for texts in scripts the other two lack (Arabic among them). The npm package ships Noto Sans SC only as WOFF2 slices, so the slices
// are decoded and merged into one font with every glyph and a Unicode (BMP) character map: jsPDF
// reads only TrueType outlines and one font file per face. The merged font is cached under
// node_modules/.cache by a hash of this file and the package, because decoding takes seconds.
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { LIBERATION_DIR } from './manual_pdf.mjs'
import { woff2ToTtf } from './woff2.mjs'

export const REPORT_FONT_FILES = ['fonts/ReportSans.ttf', 'fonts/ReportSans-Bold.ttf', 'fonts/ReportChinese.ttf', 'fonts/ReportFallback.ttf', 'fonts/ReportFallback-Bold.ttf']
export const DEJAVU_DIR = '/usr/share/fonts/truetype/dejavu'

const u16 = (b, o) => (b[o] << 8) | b[o + 1]
const i16 = (b, o) => (u16(b, o) << 16) >> 16
const u32 = (b, o) => ((b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]) >>> 0

function tablesOf(font) {
  const tables = new Map()
  const count = u16(font, 4)
  for (let i = 0; i < count; i++) {
    const at = 12 + 16 * i
    const tag = String.fromCharCode(...font.subarray(at, at + 4))
    tables.set(tag, font.subarray(u32(font, at + 8), u32(font, at + 8) + u32(font, at + 12)))
  }
  return tables
}

/** Code point → glyph of the best Unicode subtable (format 12 or 4). */
function characterMap(cmap) {
  const map = new Map()
  const count = u16(cmap, 2)
  const subtables = []
  for (let i = 0; i < count; i++) subtables.push({ platform: u16(cmap, 4 + 8 * i), encoding: u16(cmap, 6 + 8 * i), offset: u32(cmap, 8 + 8 * i) })
  const pick = subtables.find((s) => u16(cmap, s.offset) === 12) ?? subtables.find((s) => u16(cmap, s.offset) === 4 && (s.platform === 0 || (s.platform === 3 && s.encoding === 1)))
  if (!pick) throw new Error('Noto Sans SC slice has no Unicode character map.')
  const t = cmap.subarray(pick.offset)
  if (u16(t, 0) === 12) {
    const groups = u32(t, 12)
    for (let g = 0; g < groups; g++) {
      const start = u32(t, 16 + 12 * g)
      const end = u32(t, 20 + 12 * g)
      const glyph = u32(t, 24 + 12 * g)
      for (let c = start; c <= end; c++) map.set(c, glyph + c - start)
    }
    return map
  }
  const segments = u16(t, 6) / 2
  const ends = 14
  const starts = ends + 2 * segments + 2
  const deltas = starts + 2 * segments
  const offsets = deltas + 2 * segments
  for (let s = 0; s < segments; s++) {
    const start = u16(t, starts + 2 * s)
    const end = u16(t, ends + 2 * s)
    const delta = u16(t, deltas + 2 * s)
    const rangeOffset = u16(t, offsets + 2 * s)
    for (let c = start; c <= end && c !== 0xffff; c++) {
      let glyph
      if (rangeOffset === 0) glyph = (c + delta) & 0xffff
      else {
        const at = offsets + 2 * s + rangeOffset + 2 * (c - start)
        glyph = u16(t, at)
        if (glyph !== 0) glyph = (glyph + delta) & 0xffff
      }
      if (glyph !== 0) map.set(c, glyph)
    }
  }
  return map
}

function sliceFont(font) {
  const tables = tablesOf(font)
  const head = tables.get('head')
  const longLoca = i16(head, 50) === 1
  const numGlyphs = u16(tables.get('maxp'), 4)
  const loca = tables.get('loca')
  const glyf = tables.get('glyf')
  const hmtx = tables.get('hmtx')
  const metrics = u16(tables.get('hhea'), 34)
  const glyph = (g) => {
    const from = longLoca ? u32(loca, 4 * g) : 2 * u16(loca, 2 * g)
    const to = longLoca ? u32(loca, 4 * g + 4) : 2 * u16(loca, 2 * g + 2)
    return glyf.subarray(from, to)
  }
  const metric = (g) => ({ advance: u16(hmtx, 4 * Math.min(g, metrics - 1)), lsb: g < metrics ? i16(hmtx, 4 * g + 2) : i16(hmtx, 4 * metrics + 2 * (g - metrics)) })
  return { tables, numGlyphs, glyph, metric, cmap: characterMap(tables.get('cmap')) }
}

/** The glyphs a composite glyph refers to, and a writer that renumbers them. */
function components(data) {
  const found = []
  if (data.length === 0 || i16(data, 0) >= 0) return found
  let at = 10
  for (;;) {
    const flags = u16(data, at)
    found.push({ at: at + 2, glyph: u16(data, at + 2) })
    at += 4 + (flags & 1 ? 4 : 2) + (flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0)
    if (!(flags & 0x20)) return found
  }
}

function checksum(bytes) {
  let sum = 0
  for (let i = 0; i < bytes.length; i += 4) sum = (sum + (((bytes[i] ?? 0) << 24) | ((bytes[i + 1] ?? 0) << 16) | ((bytes[i + 2] ?? 0) << 8) | (bytes[i + 3] ?? 0))) >>> 0
  return sum
}

function assemble(tables) {
  const tags = [...tables.keys()].sort()
  const headerSize = 12 + 16 * tags.length
  let size = headerSize
  for (const tag of tags) size += (tables.get(tag).length + 3) & ~3
  const out = new Uint8Array(size)
  const view = new DataView(out.buffer)
  view.setUint32(0, 0x00010000)
  view.setUint16(4, tags.length)
  let power = 1
  while (power * 2 <= tags.length) power *= 2
  view.setUint16(6, power * 16)
  view.setUint16(8, Math.log2(power))
  view.setUint16(10, tags.length * 16 - power * 16)
  let at = headerSize
  tags.forEach((tag, i) => {
    const data = tables.get(tag)
    for (let c = 0; c < 4; c++) out[12 + 16 * i + c] = tag.charCodeAt(c)
    view.setUint32(12 + 16 * i + 4, checksum(data))
    view.setUint32(12 + 16 * i + 8, at)
    view.setUint32(12 + 16 * i + 12, data.length)
    out.set(data, at)
    at += (data.length + 3) & ~3
  })
  const headAt = view.getUint32(12 + 16 * tags.indexOf('head') + 8)
  view.setUint32(headAt + 8, (0xb1b0afba - checksum(out)) >>> 0)
  return out
}

/** A format 4 character map over the merged glyphs (every mapped code is in the BMP). */
function cmapTable(codes) {
  const sorted = [...codes.entries()].filter(([c]) => c < 0xffff).sort((a, b) => a[0] - b[0])
  const segments = []
  for (const [code, glyph] of sorted) {
    const last = segments.at(-1)
    if (last && code === last.end + 1 && glyph === last.glyph + (code - last.start)) last.end = code
    else segments.push({ start: code, end: code, glyph })
  }
  segments.push({ start: 0xffff, end: 0xffff, glyph: 0 })
  const n = segments.length
  const length = 16 + 8 * n
  if (length > 0xffff) throw new Error('The merged Chinese font needs too many character map segments.')
  const table = new Uint8Array(12 + length)
  const v = new DataView(table.buffer)
  v.setUint16(2, 1)
  v.setUint16(4, 3)
  v.setUint16(6, 1)
  v.setUint32(8, 12)
  const t = 12
  v.setUint16(t, 4)
  v.setUint16(t + 2, length)
  v.setUint16(t + 6, 2 * n)
  let power = 1
  while (power * 2 <= n) power *= 2
  v.setUint16(t + 8, 2 * power)
  v.setUint16(t + 10, Math.log2(power))
  v.setUint16(t + 12, 2 * n - 2 * power)
  segments.forEach((s, i) => {
    v.setUint16(t + 14 + 2 * i, s.end)
    v.setUint16(t + 16 + 2 * n + 2 * i, s.start)
    v.setUint16(t + 16 + 4 * n + 2 * i, s.start === 0xffff ? 1 : (s.glyph - s.start) & 0xffff)
  })
  return table
}

/** Merges the decoded slices (in the order their CSS lists them) into one TrueType font. */
export function mergeSlices(slices) {
  const fonts = slices.map((s) => ({ ...sliceFont(s.font), ranges: s.ranges }))
  const glyphs = [fonts[0].glyph(0)]
  const metrics = [fonts[0].metric(0)]
  const assigned = fonts.map(() => new Map())
  const add = (f, g) => {
    let id = assigned[f].get(g)
    if (id !== undefined) return id
    id = glyphs.length
    assigned[f].set(g, id)
    glyphs.push(null)
    metrics.push(fonts[f].metric(g))
    const data = Uint8Array.from(fonts[f].glyph(g))
    glyphs[id] = data
    for (const part of components(data)) {
      const to = add(f, part.glyph)
      data[part.at] = to >> 8
      data[part.at + 1] = to & 255
    }
    return id
  }
  const codes = new Map()
  const all = []
  fonts.forEach((font, f) => {
    for (const [code, glyph] of font.cmap) if (font.ranges.some(([lo, hi]) => code >= lo && code <= hi)) all.push([code, f, glyph])
  })
  all.sort((a, b) => a[0] - b[0])
  for (const [code, f, glyph] of all) if (!codes.has(code)) codes.set(code, add(f, glyph))

  const loca = new Uint8Array(4 * (glyphs.length + 1))
  const lv = new DataView(loca.buffer)
  let glyfSize = 0
  for (const g of glyphs) glyfSize += (g.length + 3) & ~3
  const glyf = new Uint8Array(glyfSize)
  let at = 0
  glyphs.forEach((g, i) => {
    lv.setUint32(4 * i, at)
    glyf.set(g, at)
    at += (g.length + 3) & ~3
  })
  lv.setUint32(4 * glyphs.length, at)
  const hmtx = new Uint8Array(4 * glyphs.length)
  const hv = new DataView(hmtx.buffer)
  metrics.forEach((m, i) => {
    hv.setUint16(4 * i, m.advance)
    hv.setInt16(4 * i + 2, m.lsb)
  })

  const first = fonts[0].tables
  const head = Uint8Array.from(first.get('head'))
  const headView = new DataView(head.buffer)
  headView.setInt16(50, 1)
  headView.setUint32(8, 0)
  for (const font of fonts) {
    const h = font.tables.get('head')
    headView.setInt16(36, Math.min(headView.getInt16(36), i16(h, 36)))
    headView.setInt16(38, Math.min(headView.getInt16(38), i16(h, 38)))
    headView.setInt16(40, Math.max(headView.getInt16(40), i16(h, 40)))
    headView.setInt16(42, Math.max(headView.getInt16(42), i16(h, 42)))
  }
  const hhea = Uint8Array.from(first.get('hhea'))
  new DataView(hhea.buffer).setUint16(34, glyphs.length)
  new DataView(hhea.buffer).setUint16(10, Math.max(...metrics.map((m) => m.advance)))
  const maxp = Uint8Array.from(first.get('maxp'))
  const maxpView = new DataView(maxp.buffer)
  maxpView.setUint16(4, glyphs.length)
  for (let o = 6; o + 2 <= maxp.length; o += 2) maxpView.setUint16(o, Math.max(...fonts.map((f) => u16(f.tables.get('maxp'), o))))
  const post = Uint8Array.from(first.get('post').subarray(0, 32))
  new DataView(post.buffer).setUint32(0, 0x00030000)
  return assemble(
    new Map([
      ['OS/2', first.get('OS/2')],
      ['cmap', cmapTable(codes)],
      ['glyf', glyf],
      ['head', head],
      ['hhea', hhea],
      ['hmtx', hmtx],
      ['loca', loca],
      ['maxp', maxp],
      ['name', first.get('name')],
      ['post', post],
    ]),
  )
}

function parseRanges(list) {
  return list.split(',').map((part) => {
    const [a, b] = part.trim().replace(/^U\+/i, '').split('-')
    const start = parseInt(a, 16)
    return [start, b === undefined ? start : parseInt(b, 16)]
  })
}

function chineseFont(webDir) {
  const folder = join(webDir, 'node_modules', 'noto-sans-sc', 'noto_sans_sc_regular')
  const key = createHash('sha256')
    .update(readFileSync(fileURLToPath(import.meta.url)))
    .update(readFileSync(join(webDir, 'node_modules', 'noto-sans-sc', 'package.json')))
    .digest('hex')
  const cacheDir = join(webDir, 'node_modules', '.cache', 'stowra-report-fonts')
  const cached = join(cacheDir, `${key}.ttf`)
  if (existsSync(cached)) return new Uint8Array(readFileSync(cached))
  const css = readFileSync(join(folder, 'css.css'), 'utf8')
  const slices = [...css.matchAll(/src:\s*url\(([^)]+)\)[^;]*;\s*unicode-range:\s*([^;]+);/g)].map((face) => ({
    font: woff2ToTtf(readFileSync(join(folder, face[1]))),
    ranges: parseRanges(face[2]),
  }))
  const merged = mergeSlices(slices)
  mkdirSync(cacheDir, { recursive: true })
  const partial = `${cached}.${process.pid}.part`
  writeFileSync(partial, merged)
  renameSync(partial, cached)
  return merged
}

/** The report fonts by their served path. */
export function reportFonts(webDir, liberationDir = LIBERATION_DIR, dejavuDir = DEJAVU_DIR) {
  return new Map([
    [REPORT_FONT_FILES[0], new Uint8Array(readFileSync(join(liberationDir, 'LiberationSans-Regular.ttf')))],
    [REPORT_FONT_FILES[1], new Uint8Array(readFileSync(join(liberationDir, 'LiberationSans-Bold.ttf')))],
    [REPORT_FONT_FILES[2], chineseFont(webDir)],
    [REPORT_FONT_FILES[3], new Uint8Array(readFileSync(join(dejavuDir, 'DejaVuSans.ttf')))],
    [REPORT_FONT_FILES[4], new Uint8Array(readFileSync(join(dejavuDir, 'DejaVuSans-Bold.ttf')))],
  ])
}

/**
 * Emits the report fonts with the built page and serves them from the development server.
 * @returns {import('vite').Plugin}
 */
export function bundledReportFonts(webDir) {
  let fonts = null
  const load = () => (fonts ??= reportFonts(webDir))
  return {
    name: 'stowra-report-fonts',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const path = (request.url ?? '').split('?')[0].replace(/^\//, '')
        const bytes = REPORT_FONT_FILES.includes(path) ? load().get(path) : undefined
        if (!bytes) return next()
        response.setHeader('Content-Type', 'font/ttf')
        response.end(Buffer.from(bytes))
      })
    },
    generateBundle() {
      for (const [fileName, source] of load()) this.emitFile({ type: 'asset', fileName, source })
    },
  }
}
