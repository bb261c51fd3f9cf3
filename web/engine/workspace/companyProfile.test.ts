import { describe, expect, it } from 'vitest'
import { base64_encode } from './base64'
import { check_company_profile, EMPTY_COMPANY_PROFILE, image_dimensions, report_branding, stored_logo_size } from './companyProfile'
import { COMPANY_PROFILE_INVALID } from './messages'

function png(width: number, height: number, length = 33): Uint8Array {
  const bytes = new Uint8Array(length)
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82])
  new DataView(bytes.buffer).setUint32(16, width)
  new DataView(bytes.buffer).setUint32(20, height)
  return bytes
}
// Start of image, an APP0 segment of 16 bytes, then a baseline frame header of the given size.
function jpeg(width: number, height: number, firstByte = 255): Uint8Array {
  return new Uint8Array([255, 216, firstByte, 224, 0, 16, ...new Array(14).fill(0), 255, 192, 0, 17, 8, height >> 8, height & 255, width >> 8, width & 255, 3, ...new Array(9).fill(0)])
}
function webp(chunk: string, body: number[]): Uint8Array {
  const bytes = new Uint8Array(30)
  bytes.set([...'RIFF'].map((c) => c.charCodeAt(0)), 0)
  new DataView(bytes.buffer).setUint32(4, 22, true)
  bytes.set([...'WEBP', ...chunk].map((c) => c.charCodeAt(0)), 8)
  new DataView(bytes.buffer).setUint32(16, 10, true)
  bytes.set(body, 20)
  return bytes
}
const dataUrl = (bytes: Uint8Array) => 'data:image/png;base64,' + base64_encode(bytes)

describe('image_dimensions', () => {
  it.each([
    { why: 'a PNG header', bytes: png(300, 120), type: 'image/png', want: { width: 300, height: 120 } },
    { why: 'a PNG of 2,049 pixels', bytes: png(2049, 10), type: 'image/png', want: null },
    { why: 'a PNG shorter than 33 bytes', bytes: png(10, 10).subarray(0, 32), type: 'image/png', want: null },
    { why: 'a JPEG frame after another segment', bytes: jpeg(640, 480), type: 'image/jpeg', want: { width: 640, height: 480 } },
    { why: 'a JPEG whose first segment is not a marker', bytes: jpeg(640, 480, 0), type: 'image/jpeg', want: null },
    { why: 'a WebP VP8X header', bytes: webp('VP8X', [0, 0, 0, 0, 99, 0, 0, 49, 0, 0]), type: 'image/webp', want: { width: 100, height: 50 } },
    { why: 'a WebP VP8L header', bytes: webp('VP8L', [47, 99, 64 + 0, 12, 0, 0, 0, 0, 0, 0]), type: 'image/webp', want: { width: 100, height: 50 } },
    { why: 'a WebP VP8 header', bytes: webp('VP8 ', [0, 0, 0, 157, 1, 42, 100, 0, 50, 0]), type: 'image/webp', want: { width: 100, height: 50 } },
    { why: 'a PNG sent as JPEG', bytes: png(10, 10), type: 'image/jpeg', want: null },
  ])('$why', ({ bytes, type, want }) => expect(image_dimensions(bytes, type)).toEqual(want))
})

describe('stored logo and profile', () => {
  const profile = { ...EMPTY_COMPANY_PROFILE, companyName: 'Acme', address: 'Street 1\r\nCity', logoDataUrl: dataUrl(png(64, 32)) }

  it('accepts a profile with a stored logo and gives the logo size', () => {
    expect(check_company_profile(profile)).toEqual(profile)
    expect(stored_logo_size(profile.logoDataUrl)).toEqual({ width: 64, height: 32 })
  })

  it.each([
    { why: 'an address of 10 lines', change: { address: 'a\n'.repeat(9) + 'a' } },
    { why: 'a company name with U+0001', change: { companyName: 'A\u0001' } },
    { why: 'a company name of two lines', change: { companyName: 'A\nB' } },
    { why: 'a footer of 301 characters', change: { footer: 'f'.repeat(301) } },
    { why: 'a short accent colour', change: { accentColor: '#fff' } },
    { why: 'a logo that is not PNG', change: { logoDataUrl: 'data:image/jpeg;base64,' + btoa(String.fromCharCode(...jpeg(10, 10))) } },
    { why: 'a logo with a bad base64 length', change: { logoDataUrl: dataUrl(png(10, 10)).slice(0, -1) } },
    { why: 'a logo over 262,144 bytes', change: { logoDataUrl: dataUrl(png(10, 10, 262145)) } },
    { why: 'an unknown key', change: { slogan: 'x' } },
  ])('refuses $why', ({ change }) => expect(() => check_company_profile({ ...profile, ...change })).toThrow(COMPANY_PROFILE_INVALID))

  it('gives the reports no branding for a profile with only an accent colour', () => {
    expect(report_branding({ ...EMPTY_COMPANY_PROFILE, accentColor: '#123456' })).toBeUndefined()
    expect(report_branding(undefined)).toBeUndefined()
    expect(report_branding(profile)).toEqual(profile)
  })
})
