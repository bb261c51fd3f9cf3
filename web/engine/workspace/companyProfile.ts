// The company profile the PDF reports carry (`branding` of the workspace): its strict check, the stored logo
// check and the header reader that gives an image's size without decoding it.
import { isPlainObject } from '../core/textRules'
import { COMPANY_PROFILE_INVALID, fail } from './messages'

export interface CompanyProfile {
  companyName: string
  address: string
  vatId: string
  contact: string
  logoDataUrl?: string
  accentColor: string
  footer: string
}

export const EMPTY_COMPANY_PROFILE: Readonly<CompanyProfile> = Object.freeze({
  companyName: '',
  address: '',
  vatId: '',
  contact: '',
  accentColor: '#294333',
  footer: '',
})

export const LOGO_PREFIX = 'data:image/png;base64,'
export const MAX_LOGO_URL_LENGTH = 349550
export const MAX_LOGO_BYTES = 262144
export const MAX_LOGO_SIDE = 2048

const TEXT_FIELDS: readonly { key: keyof CompanyProfile; max: number; lines: number }[] = [
  { key: 'companyName', max: 200, lines: 1 },
  { key: 'address', max: 1000, lines: 9 },
  { key: 'vatId', max: 100, lines: 1 },
  { key: 'contact', max: 500, lines: 5 },
  { key: 'footer', max: 300, lines: 3 },
]
const KEYS = new Set(['companyName', 'address', 'vatId', 'contact', 'logoDataUrl', 'accentColor', 'footer'])
const FORBIDDEN_CONTROL = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F]/
const ACCENT = /^#[0-9a-fA-F]{6}$/
const BASE64_BODY = /^[A-Za-z0-9+/]+={0,2}$/
const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10]

function lineCount(text: string): number {
  return text.split(/\r?\n/).length
}

function textValid(value: unknown, max: number, lines: number): boolean {
  return typeof value === 'string' && value.length <= max && !FORBIDDEN_CONTROL.test(value) && lineCount(value) <= lines
}

function decodeBase64(text: string): Uint8Array | null {
  try {
    const binary = atob(text)
    const bytes = new Uint8Array(binary.length)
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
    return bytes
  } catch {
    return null
  }
}

function pngDimensions(bytes: Uint8Array, largest: number): { width: number; height: number } | null {
  if (bytes.length < 33 || !PNG_SIGNATURE.every((b, i) => bytes[i] === b)) return null
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  if (view.getUint32(8) !== 13 || String.fromCharCode(...bytes.subarray(12, 16)) !== 'IHDR') return null
  return sized(view.getUint32(16), view.getUint32(20), largest)
}

function sized(width: number, height: number, largest: number): { width: number; height: number } | null {
  const ok = (v: number) => Number.isInteger(v) && v >= 1 && v <= largest
  return ok(width) && ok(height) ? { width, height } : null
}

const JPEG_FRAME_MARKERS = new Set([192, 193, 194, 195, 197, 198, 199, 201, 202, 203, 205, 206, 207])

function jpegDimensions(bytes: Uint8Array, largest: number): { width: number; height: number } | null {
  if (bytes.length < 4 || bytes[0] !== 255 || bytes[1] !== 216) return null
  let at = 2
  while (at < bytes.length) {
    if (bytes[at] !== 255) return null
    while (at < bytes.length && bytes[at] === 255) at++
    if (at >= bytes.length) return null
    const marker = bytes[at]!
    at++
    if (marker === 218 || marker === 217) return null
    if (at + 1 >= bytes.length) return null
    const length = (bytes[at]! << 8) | bytes[at + 1]!
    if (length < 2 || at + length > bytes.length) return null
    if (JPEG_FRAME_MARKERS.has(marker)) {
      if (length < 8) return null
      const height = (bytes[at + 3]! << 8) | bytes[at + 4]!
      const width = (bytes[at + 5]! << 8) | bytes[at + 6]!
      return sized(width, height, largest)
    }
    at += length
  }
  return null
}

function webpDimensions(bytes: Uint8Array, largest: number): { width: number; height: number } | null {
  const text = (from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to))
  if (bytes.length < 25 || text(0, 4) !== 'RIFF' || text(8, 12) !== 'WEBP') return null
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  if (view.getUint32(4, true) + 8 > bytes.length || view.getUint32(16, true) + 20 > bytes.length) return null
  const u24 = (at: number) => bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16)
  const chunk = text(12, 16)
  if (chunk === 'VP8X') {
    if (bytes.length < 30) return null
    return sized(1 + u24(24), 1 + u24(27), largest)
  }
  if (chunk === 'VP8L') {
    if (bytes[20] !== 47) return null
    const b = (i: number) => bytes[i]!
    return sized(1 + b(21) + (b(22) & 63) * 256, 1 + (b(22) >> 6) + b(23) * 4 + (b(24) & 15) * 1024, largest)
  }
  if (chunk === 'VP8 ') {
    if (bytes.length < 30 || bytes[23] !== 157 || bytes[24] !== 1 || bytes[25] !== 42) return null
    return sized(view.getUint16(26, true) & 16383, view.getUint16(28, true) & 16383, largest)
  }
  return null
}

/** An image's size from its header, or null when the header is not one of the type or a side is out of range. */
export function image_dimensions(bytes: Uint8Array, mediaType: string, largest: number = MAX_LOGO_SIDE): { width: number; height: number } | null {
  if (mediaType === 'image/png') return pngDimensions(bytes, largest)
  if (mediaType === 'image/jpeg') return jpegDimensions(bytes, largest)
  if (mediaType === 'image/webp') return webpDimensions(bytes, largest)
  return null
}

/** The size of a stored logo data URL, or null when it is not a valid stored logo. */
export function stored_logo_size(value: unknown): { width: number; height: number } | null {
  if (typeof value !== 'string' || value.length > MAX_LOGO_URL_LENGTH || !value.startsWith(LOGO_PREFIX)) return null
  const body = value.slice(LOGO_PREFIX.length)
  if (body.length === 0 || body.length % 4 !== 0 || !BASE64_BODY.test(body)) return null
  const bytes = decodeBase64(body)
  if (!bytes || bytes.length < 33 || bytes.length > MAX_LOGO_BYTES) return null
  return pngDimensions(bytes, MAX_LOGO_SIDE)
}

export function company_profile_valid(value: unknown): value is CompanyProfile {
  if (!isPlainObject(value) || !Object.keys(value).every((k) => KEYS.has(k))) return false
  if (!TEXT_FIELDS.every(({ key, max, lines }) => textValid(value[key], max, lines))) return false
  if (typeof value.accentColor !== 'string' || !ACCENT.test(value.accentColor)) return false
  return value.logoDataUrl === undefined || stored_logo_size(value.logoDataUrl) !== null
}

/** The profile, or the failure "Invalid company profile or logo." */
export function check_company_profile(value: unknown): CompanyProfile {
  if (!company_profile_valid(value)) fail(COMPANY_PROFILE_INVALID)
  const profile: CompanyProfile = {
    companyName: value.companyName,
    address: value.address,
    vatId: value.vatId,
    contact: value.contact,
    accentColor: value.accentColor,
    footer: value.footer,
  }
  if (value.logoDataUrl !== undefined) profile.logoDataUrl = value.logoDataUrl
  return profile
}

/** The profile the reports carry: nothing when there is none or it has only an accent colour. */
export function report_branding(branding: unknown): CompanyProfile | undefined {
  if (branding === undefined || branding === null) return undefined
  const profile = check_company_profile(branding)
  const { companyName, address, vatId, contact, logoDataUrl, footer } = profile
  return [companyName, address, vatId, contact, logoDataUrl ?? '', footer].some((t) => t.length > 0) ? profile : undefined
}
