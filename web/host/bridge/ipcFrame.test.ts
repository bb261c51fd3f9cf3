import { describe, expect, it } from 'vitest'
import { decodeFrame, encodeFrame, maxFrameHeaderBytes } from './ipcFrame'

function frameOf(headerBytes: Uint8Array, payload: Uint8Array = new Uint8Array()): Uint8Array {
  const out = new Uint8Array(4 + headerBytes.length + payload.length)
  new DataView(out.buffer).setUint32(0, headerBytes.length, true)
  out.set(headerBytes, 4)
  out.set(payload, 4 + headerBytes.length)
  return out
}
const text = (s: string) => new TextEncoder().encode(s)
// A header whose JSON text is exactly `size` bytes: {"n":"xxx…"}
const headerOfSize = (size: number) => ({ n: 'x'.repeat(size - '{"n":""}'.length) })

describe('encodeFrame', () => {
  it('writes the length little-endian, then the header, then the payload', () => {
    const frame = encodeFrame({ a: 'é' }, new Uint8Array([0, 255]))
    const header = text('{"a":"é"}')
    expect(Array.from(frame.subarray(0, 4))).toEqual([header.length, 0, 0, 0])
    expect(frame.subarray(4, 4 + header.length)).toEqual(header)
    expect(Array.from(frame.subarray(4 + header.length))).toEqual([0, 255])
  })

  it.each([
    { name: 'a header of exactly 65,536 bytes is sent', size: maxFrameHeaderBytes, throws: false },
    { name: 'a header of 65,537 bytes is refused', size: maxFrameHeaderBytes + 1, throws: true },
  ])('$name', ({ size, throws }) => {
    const call = () => encodeFrame(headerOfSize(size), new Uint8Array(3))
    if (throws) expect(call).toThrow('Desktop request header is too large.')
    else expect(call().length).toBe(4 + size + 3)
  })

  it('measures the header in UTF-8 bytes, not characters', () => {
    // 'ж' is two bytes: half as many characters already reach the limit.
    const header = { n: 'ж'.repeat((maxFrameHeaderBytes - 8) / 2 + 1) }
    expect(() => encodeFrame(header, new Uint8Array())).toThrow('Desktop request header is too large.')
  })
})

describe('decodeFrame', () => {
  it('reads back what encodeFrame wrote, from bytes or a raw buffer', () => {
    const payload = new Uint8Array([1, 2, 3, 0, 255])
    const frame = encodeFrame({ ok: true, value: { encoding: 'utf8' } }, payload)
    for (const body of [frame, frame.buffer as ArrayBuffer]) {
      const decoded = decodeFrame(body)
      expect(decoded.header).toEqual({ ok: true, value: { encoding: 'utf8' } })
      expect(decoded.payload).toEqual(payload)
    }
  })

  it('returns the payload as a view of the body, not a copy', () => {
    const frame = encodeFrame({}, new Uint8Array([7]))
    const { payload } = decodeFrame(frame)
    expect(payload.buffer).toBe(frame.buffer)
    frame[frame.length - 1] = 9
    expect(payload[0]).toBe(9)
  })

  it('works on a view that does not start at offset 0 of its buffer', () => {
    const frame = encodeFrame({ k: 1 }, new Uint8Array([5]))
    const padded = new Uint8Array(frame.length + 3)
    padded.set(frame, 3)
    const decoded = decodeFrame(padded.subarray(3))
    expect(decoded.header).toEqual({ k: 1 })
    expect(Array.from(decoded.payload)).toEqual([5])
  })

  it('accepts an empty payload and a failure header', () => {
    const decoded = decodeFrame(frameOf(text('{"ok":false,"error":{"code":"not_found"}}')))
    expect(decoded.header).toEqual({ ok: false, error: { code: 'not_found' } })
    expect(decoded.payload.length).toBe(0)
  })

  it('accepts a header of exactly 65,536 bytes', () => {
    const frame = frameOf(text(JSON.stringify(headerOfSize(maxFrameHeaderBytes))))
    expect(decodeFrame(frame).header).toEqual(headerOfSize(maxFrameHeaderBytes))
  })

  const lengthOnly = (n: number, extra = 0) => {
    const b = new Uint8Array(4 + extra)
    new DataView(b.buffer).setUint32(0, n, true)
    return b
  }
  it.each([
    { name: 'an empty body', body: new Uint8Array() },
    { name: 'three bytes', body: new Uint8Array(3) },
    { name: 'a header length over 65,536', body: lengthOnly(maxFrameHeaderBytes + 1, maxFrameHeaderBytes + 1) },
    { name: 'a body shorter than N + 4', body: lengthOnly(10, 9) },
    { name: 'a length with the high bit set', body: lengthOnly(0x80000004, 4) },
  ])('refuses $name as malformed', ({ body }) => {
    expect(() => decodeFrame(body)).toThrow('Malformed desktop response.')
  })

  it('raises the JSON reader error for an empty header (exactly 4 bytes)', () => {
    expect(() => decodeFrame(lengthOnly(0))).toThrow(SyntaxError)
  })

  it('raises the UTF-8 decoder error for a header that is not UTF-8', () => {
    expect(() => decodeFrame(frameOf(new Uint8Array([0x22, 0xc3, 0x28, 0x22])))).toThrow(TypeError)
  })
})
