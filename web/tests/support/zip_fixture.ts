// Zip archives for tests and benchmarks, written by hand so that their directories can lie.
// Node only (it packs with node:zlib).
import { constants, deflateRawSync } from 'node:zlib'

export interface FixtureEntry {
  readonly name: string
  /** Packed bytes as stored in the archive. */
  readonly packed: Uint8Array
  /** 0 stored, 8 deflated. */
  readonly method: 0 | 8
  /** The unpacked size the directory claims. */
  readonly declaredSize: number
  readonly crc?: number
}

const CRC_TABLE = (() => {
  const table = new Uint32Array(256)
  for (let n = 0; n < 256; n++) {
    let c = n
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
    table[n] = c >>> 0
  }
  return table
})()

export function crc32(data: Uint8Array): number {
  let c = 0xffffffff
  for (let i = 0; i < data.length; i++) c = CRC_TABLE[(c ^ data[i]!) & 0xff]! ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

export function deflated(name: string, data: Uint8Array): FixtureEntry {
  return { name, packed: deflateRawSync(data), method: 8, declaredSize: data.length, crc: crc32(data) }
}

export function stored(name: string, data: Uint8Array): FixtureEntry {
  return { name, packed: data, method: 0, declaredSize: data.length, crc: crc32(data) }
}

/**
 * A deflate stream of `megabytes` MiB of zeros, built from one flushed block repeated: packing
 * gigabytes for real would take the test seconds.
 */
export function zeroBomb(megabytes: number): Uint8Array {
  const block = deflateRawSync(new Uint8Array(1 << 20), { finishFlush: constants.Z_SYNC_FLUSH })
  const out = new Uint8Array(block.length * megabytes + 2)
  for (let i = 0; i < megabytes; i++) out.set(block, i * block.length)
  out.set([0x03, 0x00], block.length * megabytes) // an empty final block
  return out
}

export function zipArchive(entries: readonly FixtureEntry[]): Uint8Array {
  const encoder = new TextEncoder()
  const locals: Uint8Array[] = []
  const centrals: Uint8Array[] = []
  let offset = 0
  for (const entry of entries) {
    const name = encoder.encode(entry.name)
    const local = new Uint8Array(30 + name.length)
    const lv = new DataView(local.buffer)
    lv.setUint32(0, 0x04034b50, true)
    lv.setUint16(4, 20, true)
    lv.setUint16(8, entry.method, true)
    lv.setUint32(14, entry.crc ?? 0, true)
    lv.setUint32(18, entry.packed.length, true)
    lv.setUint32(22, entry.declaredSize, true)
    lv.setUint16(26, name.length, true)
    local.set(name, 30)
    const central = new Uint8Array(46 + name.length)
    const cv = new DataView(central.buffer)
    cv.setUint32(0, 0x02014b50, true)
    cv.setUint16(4, 20, true)
    cv.setUint16(6, 20, true)
    cv.setUint16(10, entry.method, true)
    cv.setUint32(16, entry.crc ?? 0, true)
    cv.setUint32(20, entry.packed.length, true)
    cv.setUint32(24, entry.declaredSize, true)
    cv.setUint16(28, name.length, true)
    cv.setUint32(42, offset, true)
    central.set(name, 46)
    locals.push(local, entry.packed)
    centrals.push(central)
    offset += local.length + entry.packed.length
  }
  const directorySize = centrals.reduce((s, c) => s + c.length, 0)
  const end = new Uint8Array(22)
  const ev = new DataView(end.buffer)
  ev.setUint32(0, 0x06054b50, true)
  ev.setUint16(8, entries.length, true)
  ev.setUint16(10, entries.length, true)
  ev.setUint32(12, directorySize, true)
  ev.setUint32(16, offset, true)
  const parts = [...locals, ...centrals, end]
  const out = new Uint8Array(parts.reduce((s, p) => s + p.length, 0))
  let at = 0
  for (const part of parts) {
    out.set(part, at)
    at += part.length
  }
  return out
}
