// The page side of the IPC frame: a 4-byte little-endian header length N
// (at most 65,536), N bytes of UTF-8 JSON header, then the payload bytes.
// Payloads are handed over as byte arrays and read back as views, never as text.
import type { FrameCodec } from './desktopBridge'

export const maxFrameHeaderBytes = 0x10000
const lengthBytes = 4

const utf8Encoder = new TextEncoder()
// fatal: an invalid sequence is an error, never replaced.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })

export function encodeFrame(header: unknown, payload: Uint8Array): Uint8Array {
  const headerBytes = utf8Encoder.encode(JSON.stringify(header))
  if (headerBytes.length > maxFrameHeaderBytes) throw new Error('Desktop request header is too large.')
  const frame = new Uint8Array(lengthBytes + headerBytes.length + payload.length)
  new DataView(frame.buffer).setUint32(0, headerBytes.length, true)
  frame.set(headerBytes, lengthBytes)
  frame.set(payload, lengthBytes + headerBytes.length)
  return frame
}

// The payload is a view of `body`; a caller that keeps it copies it first.
export function decodeFrame(body: Uint8Array | ArrayBuffer): { header: unknown; payload: Uint8Array } {
  const bytes = body instanceof Uint8Array ? body : new Uint8Array(body)
  if (bytes.length < lengthBytes) throw new Error('Malformed desktop response.')
  const n = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(0, true)
  if (n > maxFrameHeaderBytes || lengthBytes + n > bytes.length) throw new Error('Malformed desktop response.')
  const header: unknown = JSON.parse(strictUtf8.decode(bytes.subarray(lengthBytes, lengthBytes + n)))
  return { header, payload: bytes.subarray(lengthBytes + n) }
}

export const ipcFrameCodec: FrameCodec = { encodeFrame, decodeFrame }
