import { createHash } from 'node:crypto'
import { describe, expect, it, vi } from 'vitest'
import { sha256_sliced } from './slicedSha256'

const bytes = (length: number, seed = 7) => Uint8Array.from({ length }, (_, i) => (i * 31 + seed) & 0xff)
const reference = (chunks: Uint8Array[]) => {
  const hash = createHash('sha256')
  for (const chunk of chunks) hash.update(chunk)
  return hash.digest('hex')
}

describe('sha256_sliced', () => {
  // Lengths around the 55/56/64-byte padding edges, chunks that split blocks, and a run over one slice.
  const cases: [string, Uint8Array[]][] = [
    ['nothing', []],
    ['an empty chunk', [new Uint8Array(0)]],
    ['55 bytes', [bytes(55)]],
    ['56 bytes', [bytes(56)]],
    ['64 bytes', [bytes(64)]],
    ['chunks that split blocks', [bytes(3), bytes(61), bytes(1), bytes(130), bytes(0), bytes(63)]],
    ['a megabyte in uneven chunks', [bytes(300_001), bytes(700_003, 3)]],
  ]
  it.each(cases)('matches the reference digest: %s', async (_, chunks) => {
    expect(await sha256_sliced(chunks)).toBe(reference(chunks))
  })

  it('gives the thread back between slices', async () => {
    let clock = 0
    let yields = 0
    const digest = await sha256_sliced([bytes(2_000_000)], async () => void yields++, () => (clock += 5))
    expect(digest).toBe(reference([bytes(2_000_000)]))
    expect(yields).toBeGreaterThan(1)
  })

  it('gives the thread back on its own where timers are faked, as the store tests fake them', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    try {
      let clock = 0
      const digest = await sha256_sliced([bytes(1_000_000)], undefined, () => (clock += 20))
      expect(digest).toBe(reference([bytes(1_000_000)]))
    } finally {
      vi.useRealTimers()
    }
  })
})
