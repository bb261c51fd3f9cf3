// SHA-256 of a long run of byte chunks, computed a slice at a time: between slices the page's main thread
// is given back, so hashing a content of tens of megabytes never holds it for long. Same digest as Web Crypto.

const K = new Uint32Array([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
  0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
  0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
  0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
])

class Sha256 {
  private readonly h = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19])
  private readonly w = new Uint32Array(64)
  private readonly block = new Uint8Array(64)
  private filled = 0
  private length = 0

  update(bytes: Uint8Array, from = 0, to = bytes.length): void {
    this.length += to - from
    let at = from
    if (this.filled > 0) {
      const take = Math.min(64 - this.filled, to - at)
      this.block.set(bytes.subarray(at, at + take), this.filled)
      this.filled += take
      at += take
      if (this.filled < 64) return
      this.compress(this.block, 0)
      this.filled = 0
    }
    for (; at + 64 <= to; at += 64) this.compress(bytes, at)
    if (at < to) {
      this.block.set(bytes.subarray(at, to), 0)
      this.filled = to - at
    }
  }

  hex(): string {
    const bits = this.length * 8
    const tail = new Uint8Array(this.filled < 56 ? 64 : 128)
    tail.set(this.block.subarray(0, this.filled))
    tail[this.filled] = 0x80
    const view = new DataView(tail.buffer)
    view.setUint32(tail.length - 8, Math.floor(bits / 0x100000000))
    view.setUint32(tail.length - 4, bits >>> 0)
    for (let at = 0; at < tail.length; at += 64) this.compress(tail, at)
    return Array.from(this.h, (word) => word.toString(16).padStart(8, '0')).join('')
  }

  private compress(bytes: Uint8Array, at: number): void {
    const w = this.w
    for (let i = 0; i < 16; i++) {
      const j = at + i * 4
      w[i] = (bytes[j]! << 24) | (bytes[j + 1]! << 16) | (bytes[j + 2]! << 8) | bytes[j + 3]!
    }
    for (let i = 16; i < 64; i++) {
      const a = w[i - 15]!
      const b = w[i - 2]!
      const s0 = ((a >>> 7) | (a << 25)) ^ ((a >>> 18) | (a << 14)) ^ (a >>> 3)
      const s1 = ((b >>> 17) | (b << 15)) ^ ((b >>> 19) | (b << 13)) ^ (b >>> 10)
      w[i] = (w[i - 16]! + s0 + w[i - 7]! + s1) | 0
    }
    const h = this.h
    let a = h[0]!, b = h[1]!, c = h[2]!, d = h[3]!, e = h[4]!, f = h[5]!, g = h[6]!, k = h[7]!
    for (let i = 0; i < 64; i++) {
      const t1 = (k + (((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7))) + ((e & f) ^ (~e & g)) + K[i]! + w[i]!) | 0
      const t2 = ((((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10))) + ((a & b) ^ (a & c) ^ (b & c))) | 0
      k = g
      g = f
      f = e
      e = (d + t1) | 0
      d = c
      c = b
      b = a
      a = (t1 + t2) | 0
    }
    h[0] = (h[0]! + a) | 0
    h[1] = (h[1]! + b) | 0
    h[2] = (h[2]! + c) | 0
    h[3] = (h[3]! + d) | 0
    h[4] = (h[4]! + e) | 0
    h[5] = (h[5]! + f) | 0
    h[6] = (h[6]! + g) | 0
    h[7] = (h[7]! + k) | 0
  }
}

/** Gives the main thread back until the next task. */
export type Yield = () => Promise<void>

// A message to a fresh channel is the next task without the 4 ms clamp that nested zero timeouts get, and
// it is not held back where timers are slowed or faked.
const Channel = typeof MessageChannel === 'function' ? MessageChannel : undefined
export const nextTask: Yield =
  Channel !== undefined
    ? () =>
        new Promise((resolve) => {
          const channel = new Channel()
          channel.port1.onmessage = () => {
            channel.port1.close()
            resolve()
          }
          channel.port2.postMessage(null)
        })
    : () => new Promise((resolve) => setTimeout(resolve, 0))

// Bytes hashed between two looks at the clock, and how long one slice may hold the thread.
const STEP = 256 * 1024
const SLICE_MS = 12

/** Lowercase hex SHA-256 of the chunks in order, yielding whenever a slice has run for a while. */
export async function sha256_sliced(chunks: Iterable<Uint8Array>, yieldNow: Yield = nextTask, now: () => number = () => performance.now()): Promise<string> {
  const hash = new Sha256()
  let sliceStart = now()
  for (const chunk of chunks) {
    for (let at = 0; at < chunk.length; at += STEP) {
      hash.update(chunk, at, Math.min(chunk.length, at + STEP))
      if (now() - sliceStart >= SLICE_MS) {
        await yieldNow()
        sliceStart = now()
      }
    }
  }
  return hash.hex()
}

/** Writes the chunks one after another into `out` from `at`, yielding whenever a slice has run for a while; the end. */
export async function write_chunks_sliced(
  chunks: Iterable<Uint8Array>,
  out: Uint8Array,
  at: number,
  yieldNow: Yield = nextTask,
  now: () => number = () => performance.now(),
): Promise<number> {
  let sliceStart = now()
  for (const chunk of chunks) {
    if (at + chunk.length > out.length) throw new Error('The chunks do not fit where they are to be written.')
    out.set(chunk, at)
    at += chunk.length
    if (now() - sliceStart >= SLICE_MS) {
      await yieldNow()
      sliceStart = now()
    }
  }
  return at
}
