// Standard base64 with padding, and a strict decoder that accepts only the one canonical text of some bytes.
import { fail, FILE_DAMAGED } from './messages'

// fromCharCode takes its bytes as arguments; 8,192 at a time stays far below every engine's argument limit.
const PIECE = 8192
// btoa is applied to runs whose length is a multiple of 3, so no padding lands inside the text.
const RUN = PIECE * 3

function binaryText(bytes: Uint8Array): string {
  const parts: string[] = []
  for (let at = 0; at < bytes.length; at += PIECE) parts.push(String.fromCharCode.apply(null, bytes.subarray(at, at + PIECE) as unknown as number[]))
  return parts.join('')
}

export function base64_encode(bytes: Uint8Array): string {
  const parts: string[] = []
  for (let at = 0; at < bytes.length; at += RUN) parts.push(btoa(binaryText(bytes.subarray(at, at + RUN))))
  return parts.join('')
}

const ALPHABET = /^[A-Za-z0-9+/]*={0,2}$/
const INDEX = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'

/** The bytes of a canonical base64 text; anything else (wrong length, stray or non-zero padding bits) is damaged. */
export function base64_decode_strict(text: string): Uint8Array {
  if (text.length % 4 !== 0 || !ALPHABET.test(text)) fail(FILE_DAMAGED)
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0
  if (padding > 0) {
    // The bits after the last byte must be zero, or re-encoding would not give this text back.
    const last = INDEX.indexOf(text[text.length - padding - 1]!)
    if ((padding === 2 && (last & 0x0f) !== 0) || (padding === 1 && (last & 0x03) !== 0)) fail(FILE_DAMAGED)
  }
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

/** URL-safe base64 without padding: '+' as '-', '/' as '_', no '='. */
export function base64url(bytes: Uint8Array): string {
  return base64_encode(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
}

const URL_ALPHABET = /^[A-Za-z0-9_-]*$/

/** The bytes of a canonical URL-safe base64 text, or null for any other text. */
export function base64url_decode(text: string): Uint8Array | null {
  if (!URL_ALPHABET.test(text) || text.length % 4 === 1) return null
  const standard = text.replace(/-/g, '+').replace(/_/g, '/')
  const bytes = new Uint8Array(Array.from(atob(standard + '='.repeat((4 - (standard.length % 4)) % 4)), (c) => c.charCodeAt(0)))
  return base64url(bytes) === text ? bytes : null
}
