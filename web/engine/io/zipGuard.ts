// The guard in front of the spreadsheet library: an Excel workbook is a zip archive, and a
// file of 10 MB can unpack to gigabytes. Its central directory is read first and a workbook
// that would unpack too large, or is packed implausibly tightly, is refused; then every entry
// is really inflated in small steps and stopped at its declared size, since a directory can
// lie. Only a workbook that passes both is handed to the library. The cargo table and the document
// import share it, each with its own bounds and messages.
import { PlannerError } from '../core/messages'
import { XLSX_DAMAGED, XLSX_SUSPICIOUS_COMPRESSION, XLSX_UNPACKS_TOO_LARGE } from './messages'

/** Most bytes all entries of a workbook may unpack to together. */
export const MAX_UNPACKED_BYTES = 100_000_000
/** Highest unpacked-to-packed ratio of an entry above RATIO_FLOOR_BYTES; workbook XML packs far below it. */
export const MAX_COMPRESSION_RATIO = 100
const RATIO_FLOOR_BYTES = 1_000_000
/** A workbook holds tens of entries; thousands only serve to multiply the work. */
const MAX_ENTRIES = 5_000
/** Packed bytes fed to the inflater at a time; deflate turns one byte into at most 1,032. */
const INFLATE_SLICE_BYTES = 1_024

const END_OF_DIRECTORY = 0x06054b50
const DIRECTORY_ENTRY = 0x02014b50
const LOCAL_HEADER = 0x04034b50
const END_RECORD_BYTES = 22
const MAX_COMMENT_BYTES = 0xffff
const STORED = 0
const DEFLATED = 8
const ENCRYPTED_FLAG = 0x1

/** What an archive may hold, and the user's message for each way it can fail. */
export interface ZipBounds {
  readonly maxEntries: number
  /** Most bytes all entries may unpack to together. */
  readonly maxUnpackedBytes: number
  readonly damaged: string
  /** More entries than `maxEntries`. */
  readonly tooManyEntries: string
  readonly unpacksTooLarge: string
  readonly suspiciousCompression: string
}

/** The cargo table's workbook. */
export const WORKBOOK_BOUNDS: ZipBounds = {
  maxEntries: MAX_ENTRIES,
  maxUnpackedBytes: MAX_UNPACKED_BYTES,
  damaged: XLSX_DAMAGED,
  tooManyEntries: XLSX_DAMAGED,
  unpacksTooLarge: XLSX_UNPACKS_TOO_LARGE,
  suspiciousCompression: XLSX_SUSPICIOUS_COMPRESSION,
}

export interface ZipEntry {
  readonly name: string
  readonly method: number
  readonly compressedSize: number
  readonly uncompressedSize: number
  /** Where the entry's packed bytes start. */
  readonly dataOffset: number
}

function findEndRecord(view: DataView, bounds: ZipBounds): number {
  const lowest = Math.max(0, view.byteLength - END_RECORD_BYTES - MAX_COMMENT_BYTES)
  for (let at = view.byteLength - END_RECORD_BYTES; at >= lowest; at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) return at
  }
  throw new PlannerError(bounds.damaged)
}

/** The entries named by the central directory; refuses what is not a plain, single-disk zip. */
export function read_zip_directory(bytes: Uint8Array, bounds: ZipBounds = WORKBOOK_BOUNDS): ZipEntry[] {
  const damaged = () => new PlannerError(bounds.damaged)
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  if (bytes.byteLength < END_RECORD_BYTES) throw damaged()
  const end = findEndRecord(view, bounds)
  const count = view.getUint16(end + 10, true)
  const directorySize = view.getUint32(end + 12, true)
  const directoryOffset = view.getUint32(end + 16, true)
  // Multi-disk and ZIP64 archives (marked by all-ones fields) are never needed for a workbook this small.
  if (view.getUint16(end + 4, true) !== 0 || view.getUint16(end + 8, true) !== count || count === 0xffff) throw damaged()
  if (count > bounds.maxEntries) throw new PlannerError(bounds.tooManyEntries)
  if (count === 0 || directoryOffset + directorySize > end) throw damaged()

  const entries: ZipEntry[] = []
  const names = new TextDecoder()
  const directoryEnd = directoryOffset + directorySize
  let at = directoryOffset
  for (let i = 0; i < count; i++) {
    if (at + 46 > directoryEnd || view.getUint32(at, true) !== DIRECTORY_ENTRY) throw damaged()
    const flags = view.getUint16(at + 8, true)
    const method = view.getUint16(at + 10, true)
    const compressedSize = view.getUint32(at + 20, true)
    const uncompressedSize = view.getUint32(at + 24, true)
    const nameLength = view.getUint16(at + 28, true)
    const extraLength = view.getUint16(at + 30, true)
    const commentLength = view.getUint16(at + 32, true)
    const localOffset = view.getUint32(at + 42, true)
    if (compressedSize === 0xffffffff || uncompressedSize === 0xffffffff || localOffset === 0xffffffff) throw damaged()
    if (flags & ENCRYPTED_FLAG || (method !== STORED && method !== DEFLATED)) throw damaged()
    if (method === STORED && compressedSize !== uncompressedSize) throw damaged()
    const name = names.decode(bytes.subarray(at + 46, at + 46 + nameLength))
    at += 46 + nameLength + extraLength + commentLength
    if (at > directoryEnd) throw damaged()

    if (localOffset + 30 > bytes.byteLength || view.getUint32(localOffset, true) !== LOCAL_HEADER) throw damaged()
    const dataOffset = localOffset + 30 + view.getUint16(localOffset + 26, true) + view.getUint16(localOffset + 28, true)
    if (dataOffset + compressedSize > bytes.byteLength) throw damaged()
    entries.push({ name, method, compressedSize, uncompressedSize, dataOffset })
  }
  // Bytes left over in the directory are entries the count does not name: another reader would see them.
  if (at !== directoryEnd) throw damaged()
  return entries
}

/** Refuses by the directory alone: too much unpacked in total, or an entry packed implausibly tightly. */
export function check_zip_directory(entries: readonly Pick<ZipEntry, 'compressedSize' | 'uncompressedSize'>[], bounds: ZipBounds = WORKBOOK_BOUNDS): void {
  const total = entries.reduce((sum, entry) => sum + entry.uncompressedSize, 0)
  if (total > bounds.maxUnpackedBytes) throw new PlannerError(bounds.unpacksTooLarge)
  for (const entry of entries) {
    const tight = entry.uncompressedSize > RATIO_FLOOR_BYTES && entry.uncompressedSize > entry.compressedSize * MAX_COMPRESSION_RATIO
    if (tight) throw new PlannerError(bounds.suspiciousCompression)
  }
}

/**
 * The directory check on a file before it is read whole: only the archive's end record and its
 * central directory are read, so a bomb that declares its size is refused without reading 10 MB.
 */
export async function precheck_zip_file(file: Pick<Blob, 'size' | 'slice'>, bounds: ZipBounds = WORKBOOK_BOUNDS): Promise<void> {
  const damaged = () => new PlannerError(bounds.damaged)
  const tailStart = Math.max(0, file.size - END_RECORD_BYTES - MAX_COMMENT_BYTES)
  const tail = new Uint8Array(await file.slice(tailStart).arrayBuffer())
  if (tail.byteLength < END_RECORD_BYTES) throw damaged()
  const view = new DataView(tail.buffer)
  const end = findEndRecord(view, bounds)
  const directorySize = view.getUint32(end + 12, true)
  const directoryOffset = view.getUint32(end + 16, true)
  if (directoryOffset + directorySize > tailStart + end) throw damaged()
  const directory = new DataView(await file.slice(directoryOffset, directoryOffset + directorySize).arrayBuffer())
  const sizes: { compressedSize: number; uncompressedSize: number }[] = []
  for (let at = 0; at + 46 <= directory.byteLength && sizes.length < bounds.maxEntries; ) {
    if (directory.getUint32(at, true) !== DIRECTORY_ENTRY) throw damaged()
    sizes.push({ compressedSize: directory.getUint32(at + 20, true), uncompressedSize: directory.getUint32(at + 24, true) })
    at += 46 + directory.getUint16(at + 28, true) + directory.getUint16(at + 30, true) + directory.getUint16(at + 32, true)
  }
  check_zip_directory(sizes, bounds)
}

/** Packed bytes in small slices, so the inflater never holds more than one slice's output. */
function slices(data: Uint8Array): ReadableStream<BufferSource> {
  let at = 0
  return new ReadableStream<BufferSource>(
    {
      pull(controller) {
        if (at >= data.byteLength) {
          controller.close()
          return
        }
        controller.enqueue(data.slice(at, at + INFLATE_SLICE_BYTES))
        at += INFLATE_SLICE_BYTES
      },
    },
    { highWaterMark: 0 },
  )
}

/** The entry's real unpacked size, inflating at most `limit` + one slice's output bytes. */
export async function inflated_size(data: Uint8Array, limit: number, bounds: ZipBounds = WORKBOOK_BOUNDS): Promise<number> {
  const reader = slices(data).pipeThrough(new DecompressionStream('deflate-raw')).getReader()
  let total = 0
  try {
    for (;;) {
      const { done, value } = await reader.read()
      if (done) return total
      total += value.byteLength
      if (total > limit) {
        await reader.cancel().catch(() => undefined)
        return total
      }
    }
  } catch (error) {
    if (error instanceof PlannerError) throw error
    throw new PlannerError(bounds.damaged)
  }
}

/**
 * Hands an entry's unpacked bytes to `visit` a slice at a time; `visit` may throw to stop early. An
 * entry that unpacks past its declared size is damaged, and is never unpacked further than that.
 */
export async function visit_entry(bytes: Uint8Array, entry: ZipEntry, visit: (chunk: Uint8Array) => void, bounds: ZipBounds = WORKBOOK_BOUNDS): Promise<void> {
  const damaged = () => new PlannerError(bounds.damaged)
  const data = bytes.subarray(entry.dataOffset, entry.dataOffset + entry.compressedSize)
  if (entry.method === STORED) {
    for (let at = 0; at < data.byteLength; at += INFLATE_SLICE_BYTES) visit(data.subarray(at, at + INFLATE_SLICE_BYTES))
    return
  }
  const reader = slices(data).pipeThrough(new DecompressionStream('deflate-raw')).getReader()
  let total = 0
  let finished = false
  try {
    for (;;) {
      let next: ReadableStreamReadResult<Uint8Array>
      try {
        next = await reader.read()
      } catch {
        throw damaged()
      }
      if (next.done) {
        finished = true
        return
      }
      total += next.value.byteLength
      if (total > entry.uncompressedSize) throw damaged()
      visit(next.value)
    }
  } finally {
    if (!finished) await reader.cancel().catch(() => undefined)
  }
}

/** Throws unless every entry of the workbook unpacks to exactly its declared size within the bounds. */
export async function guard_workbook(bytes: Uint8Array, bounds: ZipBounds = WORKBOOK_BOUNDS): Promise<ZipEntry[]> {
  const entries = read_zip_directory(bytes, bounds)
  check_zip_directory(entries, bounds)
  for (const entry of entries) {
    if (entry.method === STORED) continue
    const data = bytes.subarray(entry.dataOffset, entry.dataOffset + entry.compressedSize)
    const real = await inflated_size(data, entry.uncompressedSize, bounds)
    if (real !== entry.uncompressedSize) throw new PlannerError(bounds.damaged)
  }
  return entries
}
