// The identity of catalogue items: a product id and up to eight product codes per item, each code stored
// already in its normalised form so that two spellings of one code never count as two codes.
import { isPlainObject, isReservedKey } from '../core/textRules'

export type CodeScheme = 'sku' | 'gtin' | 'customer' | 'supplier'
export interface ProductCode {
  scheme: CodeScheme
  value: string
}
export interface CatalogItemIdentity {
  productId: string
  codes: ProductCode[]
}
export type CatalogIdentity = Record<string, CatalogItemIdentity>

export const MAX_IDENTITY_ENTRIES = 20000
export const MAX_PRODUCT_CODES = 8
const SCHEMES = new Set<string>(['sku', 'gtin', 'customer', 'supplier'])
// C0 and C1 controls, bidirectional embeddings, overrides and isolates, and unpaired surrogates.
const UNSAFE_ID_CHARACTER = /[\u0000-\u001F\u007F-\u009F\u202A-\u202E\u2066-\u2069]|\p{Cs}/u
const CONTROL = /\p{Cc}/u

/** An item id or product id: 1 to 200 characters without surrounding blanks or unsafe characters. */
export function is_identity_id(value: unknown): value is string {
  return (
    typeof value === 'string' &&
    value.length >= 1 &&
    value.length <= 200 &&
    value.trim() === value &&
    !UNSAFE_ID_CHARACTER.test(value) &&
    !isReservedKey(value)
  )
}

function gtinCheckDigitValid(digits: string): boolean {
  let sum = 0
  for (let i = digits.length - 2, weight = 3; i >= 0; i--, weight = weight === 3 ? 1 : 3) sum += Number(digits[i]) * weight
  return (10 - (sum % 10)) % 10 === Number(digits[digits.length - 1])
}

/** The normalised form of a product code, or null when the text is not a valid code of the scheme. */
export function normalise_product_code(scheme: CodeScheme, text: string): string | null {
  let value = text.normalize('NFKC').trim().replace(/\s+/g, ' ')
  if (scheme === 'gtin') {
    value = value.replace(/[ -]/g, '')
    if (!/^(\d{8}|\d{12,14})$/.test(value) || !gtinCheckDigitValid(value)) return null
  } else {
    value = value.toUpperCase()
  }
  if (value.length < 1 || value.length > 64 || CONTROL.test(value)) return null
  return value
}

function codesValid(codes: unknown): boolean {
  if (!Array.isArray(codes) || codes.length > MAX_PRODUCT_CODES) return false
  const seen = new Set<string>()
  for (const code of codes) {
    if (!isPlainObject(code) || Object.keys(code).length !== 2 || typeof code.scheme !== 'string' || !SCHEMES.has(code.scheme)) return false
    if (typeof code.value !== 'string' || normalise_product_code(code.scheme as CodeScheme, code.value) !== code.value) return false
    const pair = JSON.stringify([code.scheme, code.value])
    if (seen.has(pair)) return false
    seen.add(pair)
  }
  return true
}

/** The stored form of the catalogue identity map; which keys name catalogue rows is checked with the snapshot. */
export function catalog_identity_valid(value: unknown): value is CatalogIdentity {
  if (!isPlainObject(value)) return false
  const entries = Object.entries(value)
  if (entries.length > MAX_IDENTITY_ENTRIES) return false
  return entries.every(
    ([key, item]) =>
      is_identity_id(key) &&
      isPlainObject(item) &&
      Object.keys(item).length === 2 &&
      is_identity_id(item.productId) &&
      codesValid(item.codes),
  )
}
