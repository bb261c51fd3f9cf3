import { describe, expect, it } from 'vitest'
import { base64_encode } from '../../engine/workspace/base64'
import { LatestChoice, LOGO_BAD_DIMENSIONS, LOGO_PROCESSED_TOO_LARGE, LOGO_TOO_LARGE, LOGO_WRONG_TYPE, prepare_logo, type LogoFile, type LogoRasteriser } from './logo'

function png(width: number, height: number, length = 33): Uint8Array {
  const bytes = new Uint8Array(length)
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82])
  new DataView(bytes.buffer).setUint32(16, width)
  new DataView(bytes.buffer).setUint32(20, height)
  return bytes
}
const jpeg = (size: number) => {
  const bytes = new Uint8Array(size)
  bytes.set([255, 216, 255, 192, 0, 17, 8, 0, 10, 0, 20, 3])
  return bytes
}
const file = (name: string, type: string, bytes: Uint8Array): LogoFile => ({
  name,
  type,
  size: bytes.length,
  arrayBuffer: async () => bytes.slice().buffer,
})
// Stands in for the canvas: draws nothing, answers a PNG of the asked size and the given length.
const rasteriser = (length = 64): LogoRasteriser & { asked: number[][] } => {
  const asked: number[][] = []
  return {
    asked,
    rasterise: async (_file, width, height) => {
      asked.push([width, height])
      return 'data:image/png;base64,' + base64_encode(png(width, height, length))
    },
  }
}

describe('prepare_logo', () => {
  it('hands a valid JPEG at its header size to the rasteriser and keeps the PNG', async () => {
    const r = rasteriser()
    await expect(prepare_logo(file('logo.jpg', 'image/jpeg', jpeg(400)), r)).resolves.toMatch(/^data:image\/png;base64,/)
    expect(r.asked).toEqual([[20, 10]])
  })

  it.each([
    { why: 'a 300 KB JPEG, before decoding', f: file('big.jpg', 'image/jpeg', jpeg(300 * 1024)), want: LOGO_TOO_LARGE },
    { why: 'an empty file', f: file('e.png', 'image/png', new Uint8Array()), want: LOGO_TOO_LARGE },
    { why: 'an SVG name in capitals with an image type', f: file('LOGO.SVG', 'image/png', png(10, 10)), want: LOGO_WRONG_TYPE },
    { why: 'an .svgz name', f: file('logo.svgz', 'image/webp', png(10, 10)), want: LOGO_WRONG_TYPE },
    { why: 'a GIF', f: file('logo.gif', 'image/gif', png(10, 10)), want: LOGO_WRONG_TYPE },
    { why: 'a PNG of 2,049 × 10 pixels', f: file('wide.png', 'image/png', png(2049, 10)), want: LOGO_BAD_DIMENSIONS },
    { why: 'a JPEG whose first segment is not a marker', f: file('bad.jpg', 'image/jpeg', new Uint8Array([255, 216, 0, 192, 0, 17])), want: LOGO_BAD_DIMENSIONS },
  ])('refuses $why', async ({ f, want }) => {
    const r = rasteriser()
    await expect(prepare_logo(f, r)).rejects.toThrow(want)
    expect(r.asked).toEqual([])
  })

  it('refuses a small image whose PNG exceeds 262,144 bytes', async () => {
    await expect(prepare_logo(file('noise.jpg', 'image/jpeg', jpeg(2000)), rasteriser(262_145))).rejects.toThrow(LOGO_PROCESSED_TOO_LARGE)
  })
})

describe('LatestChoice', () => {
  it('keeps only the latest choice; removing the logo discards one still running', () => {
    const choice = new LatestChoice()
    const first = choice.begin()
    const second = choice.begin()
    expect([choice.isCurrent(first), choice.isCurrent(second)]).toEqual([false, true])
    choice.cancel()
    expect(choice.isCurrent(second)).toBe(false)
  })
})
