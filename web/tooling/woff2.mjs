// Decodes a WOFF2 font with TrueType outlines back into a plain TrueType file, so that
// build-time PDF tools (jsPDF reads only TrueType) can use the font slices that the
// npm font packages ship as WOFF2. Collections and CFF outlines are refused.
import { brotliDecompressSync } from 'node:zlib'

const KNOWN_TAGS = [
  'cmap', 'head', 'hhea', 'hmtx', 'maxp', 'name', 'OS/2', 'post', 'cvt ', 'fpgm', 'glyf', 'loca', 'prep', 'CFF ', 'VORG', 'EBDT',
  'EBLC', 'gasp', 'hdmx', 'kern', 'LTSH', 'PCLT', 'VDMX', 'vhea', 'vmtx', 'BASE', 'GDEF', 'GPOS', 'GSUB', 'EBSC', 'JSTF', 'MATH',
  'CBDT', 'CBLC', 'COLR', 'CPAL', 'SVG ', 'sbix', 'acnt', 'avar', 'bdat', 'bloc', 'bsln', 'cvar', 'fdsc', 'feat', 'fmtx', 'fvar',
  'gvar', 'hsty', 'just', 'lcar', 'mort', 'morx', 'opbd', 'prop', 'trak', 'Zapf', 'Silf', 'Glat', 'Gloc', 'Feat', 'Sill',
]
const TRUETYPE = 0x00010000

/** A bounds-checked big-endian reader over one byte stream. */
class Reader {
  constructor(bytes, what) {
    this.bytes = bytes
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    this.pos = 0
    this.what = what
  }
  need(n) {
    if (this.pos + n > this.bytes.length) throw new Error(`WOFF2: the ${this.what} ends early.`)
  }
  u8() {
    this.need(1)
    return this.bytes[this.pos++]
  }
  u16() {
    this.need(2)
    const v = this.view.getUint16(this.pos)
    this.pos += 2
    return v
  }
  i16() {
    this.need(2)
    const v = this.view.getInt16(this.pos)
    this.pos += 2
    return v
  }
  u32() {
    this.need(4)
    const v = this.view.getUint32(this.pos)
    this.pos += 4
    return v
  }
  take(n) {
    this.need(n)
    const out = this.bytes.subarray(this.pos, this.pos + n)
    this.pos += n
    return out
  }
  base128() {
    let value = 0
    for (let i = 0; i < 5; i++) {
      const b = this.u8()
      if (i === 0 && b === 0x80) throw new Error('WOFF2: a length has a leading zero.')
      if (value & 0xfe000000) throw new Error('WOFF2: a length overflows.')
      value = (value << 7) | (b & 0x7f)
      if ((b & 0x80) === 0) return value >>> 0
    }
    throw new Error('WOFF2: a length is too long.')
  }
  u255() {
    const code = this.u8()
    if (code === 253) return this.u16()
    if (code === 255) return this.u8() + 253
    if (code === 254) return this.u8() + 253 * 2
    return code
  }
}

/** A growable big-endian writer. */
class Writer {
  constructor() {
    this.bytes = new Uint8Array(1024)
    this.length = 0
  }
  room(n) {
    if (this.length + n <= this.bytes.length) return
    let size = this.bytes.length * 2
    while (size < this.length + n) size *= 2
    const grown = new Uint8Array(size)
    grown.set(this.bytes.subarray(0, this.length))
    this.bytes = grown
  }
  u8(v) {
    this.room(1)
    this.bytes[this.length++] = v & 0xff
  }
  u16(v) {
    this.u8(v >> 8)
    this.u8(v)
  }
  u32(v) {
    this.u16(v >>> 16)
    this.u16(v & 0xffff)
  }
  put(bytes) {
    this.room(bytes.length)
    this.bytes.set(bytes, this.length)
    this.length += bytes.length
  }
  pad(to) {
    while (this.length % to !== 0) this.u8(0)
  }
  result() {
    return this.bytes.slice(0, this.length)
  }
}

const withSign = (flag, base) => ((flag & 1) !== 0 ? base : -base)

/** Reads the points of one simple glyph from the flag and glyph streams (the WOFF2 triplet encoding). */
function readPoints(count, flags, glyphs) {
  const points = []
  let x = 0
  let y = 0
  for (let i = 0; i < count; i++) {
    let flag = flags.u8()
    const onCurve = flag >> 7 === 0
    flag &= 0x7f
    let dx
    let dy
    if (flag < 10) {
      dx = 0
      dy = withSign(flag, ((flag & 14) << 7) + glyphs.u8())
    } else if (flag < 20) {
      dx = withSign(flag, (((flag - 10) & 14) << 7) + glyphs.u8())
      dy = 0
    } else if (flag < 84) {
      const b0 = flag - 20
      const b1 = glyphs.u8()
      dx = withSign(flag, 1 + (b0 & 0x30) + (b1 >> 4))
      dy = withSign(flag >> 1, 1 + ((b0 & 0x0c) << 2) + (b1 & 0x0f))
    } else if (flag < 120) {
      const b0 = flag - 84
      const b1 = glyphs.u8()
      const b2 = glyphs.u8()
      dx = withSign(flag, 1 + (Math.floor(b0 / 12) << 8) + b1)
      dy = withSign(flag >> 1, 1 + (((b0 % 12) >> 2) << 8) + b2)
    } else if (flag < 124) {
      const b1 = glyphs.u8()
      const b2 = glyphs.u8()
      const b3 = glyphs.u8()
      dx = withSign(flag, (b1 << 4) + (b2 >> 4))
      dy = withSign(flag >> 1, ((b2 & 0x0f) << 8) + b3)
    } else {
      const b1 = glyphs.u8()
      const b2 = glyphs.u8()
      const b3 = glyphs.u8()
      const b4 = glyphs.u8()
      dx = withSign(flag, (b1 << 8) + b2)
      dy = withSign(flag >> 1, (b3 << 8) + b4)
    }
    x += dx
    y += dy
    points.push({ x, y, onCurve })
  }
  return points
}

/** Writes one simple glyph in the TrueType form, with short deltas where they fit. */
function writeSimpleGlyph(out, endPoints, points, instructions, bbox) {
  out.u16(endPoints.length)
  for (const v of bbox) out.u16(v & 0xffff)
  for (const end of endPoints) out.u16(end)
  out.u16(instructions.length)
  out.put(instructions)
  const xs = new Writer()
  const ys = new Writer()
  let px = 0
  let py = 0
  for (const p of points) {
    const dx = p.x - px
    const dy = p.y - py
    px = p.x
    py = p.y
    let flag = p.onCurve ? 0x01 : 0
    if (dx === 0) flag |= 0x10
    else if (Math.abs(dx) < 256) {
      flag |= 0x02 | (dx > 0 ? 0x10 : 0)
      xs.u8(Math.abs(dx))
    } else xs.u16(dx & 0xffff)
    if (dy === 0) flag |= 0x20
    else if (Math.abs(dy) < 256) {
      flag |= 0x04 | (dy > 0 ? 0x20 : 0)
      ys.u8(Math.abs(dy))
    } else ys.u16(dy & 0xffff)
    out.u8(flag)
  }
  out.put(xs.result())
  out.put(ys.result())
}

const ARG_WORDS = 0x0001
const HAVE_SCALE = 0x0008
const MORE_COMPONENTS = 0x0020
const HAVE_XY_SCALE = 0x0040
const HAVE_TWO_BY_TWO = 0x0080
const HAVE_INSTRUCTIONS = 0x0100

/** Rebuilds glyf and loca from the transformed glyf table; also gives each glyph's xMin for hmtx. */
function rebuildGlyf(data) {
  const head = new Reader(data, 'glyf table')
  head.u16() // reserved
  const options = head.u16()
  const numGlyphs = head.u16()
  head.u16() // the index format: loca is always written in the long form here
  const sizes = [head.u32(), head.u32(), head.u32(), head.u32(), head.u32(), head.u32(), head.u32()]
  const streams = []
  let at = head.pos
  const names = ['contour stream', 'point stream', 'flag stream', 'glyph stream', 'composite stream', 'bbox stream', 'instruction stream']
  for (let i = 0; i < sizes.length; i++) {
    if (at + sizes[i] > data.length) throw new Error('WOFF2: the glyf streams exceed the table.')
    streams.push(new Reader(data.subarray(at, at + sizes[i]), names[i]))
    at += sizes[i]
  }
  if ((options & 1) !== 0 && at + ((numGlyphs + 7) >> 3) > data.length) throw new Error('WOFF2: the overlap bitmap is missing.')
  const [contours, pointCounts, flags, glyphs, composites, bboxes, instructions] = streams
  const bboxBitmap = bboxes.take(4 * ((numGlyphs + 31) >> 5))
  const hasBbox = (i) => (bboxBitmap[i >> 3] & (0x80 >> (i & 7))) !== 0
  const glyf = new Writer()
  const offsets = [0]
  const xMins = new Array(numGlyphs).fill(0)
  for (let i = 0; i < numGlyphs; i++) {
    const nContours = contours.i16()
    if (nContours === 0) {
      if (hasBbox(i)) throw new Error('WOFF2: an empty glyph has a bounding box.')
    } else if (nContours === -1) {
      if (!hasBbox(i)) throw new Error('WOFF2: a composite glyph has no bounding box.')
      const bbox = [bboxes.i16(), bboxes.i16(), bboxes.i16(), bboxes.i16()]
      xMins[i] = bbox[0]
      const start = composites.pos
      let more = true
      let withInstructions = false
      while (more) {
        const flag = composites.u16()
        composites.u16() // component glyph
        let skip = (flag & ARG_WORDS) !== 0 ? 4 : 2
        if ((flag & HAVE_SCALE) !== 0) skip += 2
        else if ((flag & HAVE_XY_SCALE) !== 0) skip += 4
        else if ((flag & HAVE_TWO_BY_TWO) !== 0) skip += 8
        composites.take(skip)
        if ((flag & HAVE_INSTRUCTIONS) !== 0) withInstructions = true
        more = (flag & MORE_COMPONENTS) !== 0
      }
      glyf.u16(0xffff)
      for (const v of bbox) glyf.u16(v & 0xffff)
      glyf.put(composites.bytes.subarray(start, composites.pos))
      if (withInstructions) {
        const length = glyphs.u255()
        glyf.u16(length)
        glyf.put(instructions.take(length))
      }
    } else if (nContours > 0) {
      const endPoints = []
      let total = 0
      for (let c = 0; c < nContours; c++) {
        total += pointCounts.u255()
        endPoints.push(total - 1)
      }
      const points = readPoints(total, flags, glyphs)
      const code = instructions.take(glyphs.u255())
      let bbox
      if (hasBbox(i)) bbox = [bboxes.i16(), bboxes.i16(), bboxes.i16(), bboxes.i16()]
      else {
        bbox = [Infinity, Infinity, -Infinity, -Infinity]
        for (const p of points) {
          bbox = [Math.min(bbox[0], p.x), Math.min(bbox[1], p.y), Math.max(bbox[2], p.x), Math.max(bbox[3], p.y)]
        }
        if (points.length === 0) bbox = [0, 0, 0, 0]
      }
      xMins[i] = bbox[0]
      writeSimpleGlyph(glyf, endPoints, points, code, bbox)
    } else throw new Error('WOFF2: a glyph has a negative contour count.')
    glyf.pad(4)
    offsets.push(glyf.length)
  }
  const loca = new Writer()
  for (const offset of offsets) loca.u32(offset)
  return { glyf: glyf.result(), loca: loca.result(), numGlyphs, xMins }
}

/** Rebuilds hmtx from its transformed form: left side bearings left out are the glyphs' xMin. */
function rebuildHmtx(data, numGlyphs, numHMetrics, xMins) {
  const r = new Reader(data, 'hmtx table')
  const flags = r.u8()
  const advances = []
  for (let i = 0; i < numHMetrics; i++) advances.push(r.u16())
  const lsbs = []
  for (let i = 0; i < numHMetrics; i++) lsbs.push((flags & 1) !== 0 ? xMins[i] : r.i16())
  for (let i = numHMetrics; i < numGlyphs; i++) lsbs.push((flags & 2) !== 0 ? xMins[i] : r.i16())
  const out = new Writer()
  for (let i = 0; i < numGlyphs; i++) {
    if (i < numHMetrics) out.u16(advances[i])
    out.u16(lsbs[i] & 0xffff)
  }
  return out.result()
}

function checksum(bytes) {
  let sum = 0
  for (let i = 0; i < bytes.length; i += 4) {
    const word = ((bytes[i] << 24) | ((bytes[i + 1] ?? 0) << 16) | ((bytes[i + 2] ?? 0) << 8) | (bytes[i + 3] ?? 0)) >>> 0
    sum = (sum + word) >>> 0
  }
  return sum
}

/** Lays the tables out as one TrueType file (tables sorted by tag, 4-byte aligned, checksums set). */
function writeSfnt(tables) {
  const tags = [...tables.keys()].sort()
  const n = tags.length
  let power = 1
  while (power * 2 <= n) power *= 2
  const out = new Writer()
  out.u32(TRUETYPE)
  out.u16(n)
  out.u16(power * 16)
  out.u16(Math.log2(power))
  out.u16(n * 16 - power * 16)
  let offset = 12 + 16 * n
  for (const tag of tags) {
    const data = tables.get(tag)
    for (let i = 0; i < 4; i++) out.u8(tag.charCodeAt(i))
    out.u32(checksum(data))
    out.u32(offset)
    out.u32(data.length)
    offset += (data.length + 3) & ~3
  }
  for (const tag of tags) {
    out.put(tables.get(tag))
    out.pad(4)
  }
  const file = out.result()
  const headAt = tags.indexOf('head')
  if (headAt >= 0) {
    const headOffset = new DataView(file.buffer).getUint32(12 + 16 * headAt + 8)
    new DataView(file.buffer).setUint32(headOffset + 8, (0xb1b0afba - checksum(file)) >>> 0)
  }
  return file
}

/** WOFF2 bytes → TrueType bytes. */
export function woff2ToTtf(input) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input)
  const r = new Reader(bytes, 'file')
  if (r.u32() !== 0x774f4632) throw new Error('WOFF2: not a WOFF2 file.')
  const flavor = r.u32()
  if (flavor !== TRUETYPE) throw new Error('WOFF2: only TrueType outlines are supported.')
  r.u32() // length
  const numTables = r.u16()
  r.u16() // reserved
  r.u32() // totalSfntSize
  const compressedSize = r.u32()
  r.take(4 + 20) // versions, metadata and private block
  const entries = []
  for (let i = 0; i < numTables; i++) {
    const flags = r.u8()
    const index = flags & 0x3f
    let tag = KNOWN_TAGS[index]
    if (index === 63) tag = String.fromCharCode(...r.take(4))
    if (tag === undefined) throw new Error('WOFF2: unknown table index.')
    const version = (flags >> 6) & 3
    const origLength = r.base128()
    const transformed = tag === 'glyf' || tag === 'loca' ? version === 0 : version !== 0
    const length = transformed ? r.base128() : origLength
    entries.push({ tag, transformed, length })
  }
  const stream = brotliDecompressSync(r.take(compressedSize))
  const raw = new Map()
  let at = 0
  for (const entry of entries) {
    if (at + entry.length > stream.length) throw new Error('WOFF2: the table data ends early.')
    raw.set(entry.tag, { ...entry, data: new Uint8Array(stream.buffer, stream.byteOffset + at, entry.length) })
    at += entry.length
  }
  const tables = new Map()
  for (const [tag, entry] of raw) if (!entry.transformed) tables.set(tag, entry.data.slice())
  const glyfEntry = raw.get('glyf')
  if (glyfEntry?.transformed) {
    const rebuilt = rebuildGlyf(glyfEntry.data)
    tables.set('glyf', rebuilt.glyf)
    tables.set('loca', rebuilt.loca)
    const head = tables.get('head')
    if (!head || head.length < 54) throw new Error('WOFF2: the head table is missing.')
    head[50] = 0
    head[51] = 1 // long loca offsets
    const hmtx = raw.get('hmtx')
    if (hmtx?.transformed) {
      const hhea = tables.get('hhea')
      if (!hhea || hhea.length < 36) throw new Error('WOFF2: the hhea table is missing.')
      const numHMetrics = (hhea[34] << 8) | hhea[35]
      tables.set('hmtx', rebuildHmtx(hmtx.data, rebuilt.numGlyphs, numHMetrics, rebuilt.xMins))
    }
  } else if (raw.get('hmtx')?.transformed) throw new Error('WOFF2: a transformed hmtx needs a transformed glyf.')
  return writeSfnt(tables)
}
