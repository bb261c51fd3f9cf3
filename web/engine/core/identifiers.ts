// External codes bound to planned units: how a scanned or typed text becomes a canonical code,
// the bindings record of a project and the lookup of a code in a plan. Codes are compared exactly.

import {
  COMPOSITE_GS1_UNSUPPORTED,
  DUPLICATE_IDENTIFIER_BINDING,
  ENTER_EXTERNAL_CODE,
  EXTERNAL_CODE_TOO_LONG,
  EXTERNAL_CODE_UNSAFE,
  INVALID_IDENTIFIER_BINDINGS,
  LOADING_QR_NOT_ASSIGNABLE,
  NON_CANONICAL_IDENTIFIER,
  SSCC_CHECK_DIGIT,
  SSCC_DIGITS,
} from './messages'
import { isSafeText } from './textRules'
import { z } from './zodSetup'

export type IdentifierKind = 'sscc' | 'barcode'
export interface ExternalIdentifier {
  kind: IdentifierKind
  value: string
}
export type ParsedCode = ({ status: 'valid' } & ExternalIdentifier) | { status: 'invalid'; reason: string }

export const IDENTIFIER_LIMITS = Object.freeze({ maxBindings: 2500, maxValueLength: 256, maxScanLength: 300, maxUnitIdLength: 420 })

const DIGITS_18 = /^\d{18}$/
const AI_00_AND_18 = /^00(\d{18})$/
const BRACKETED_AI = /^\(\d{2,4}\)/
const SSCC_SYMBOLOGIES = [']C1', ']d2', ']Q3']
const COMPOSITE_SYMBOLOGIES = [']e0', ']e1', ']e2', ']J1']
const DIGITAL_LINK_HOST = 'id.gs1.org'
const AI_00_SEGMENT = /(^|\/)00(\/|%2f|$)/i
const LOADING_PARAMETERS = ['load', 'rev', 'unit', 'run', 'cloudOrg', 'cloudRun', 'cloudUnit', 'cloudRevision']

function invalid(reason: string): ParsedCode {
  return { status: 'invalid', reason }
}

function checkSscc(value: string): ParsedCode {
  if (!DIGITS_18.test(value)) return invalid(SSCC_DIGITS)
  let sum = 0
  for (let i = 0; i < 17; i++) sum += Number(value[i]) * (i % 2 === 0 ? 3 : 1)
  if (Number(value[17]) !== (10 - (sum % 10)) % 10) return invalid(SSCC_CHECK_DIGIT)
  return { status: 'valid', kind: 'sscc', value }
}

/** An 18-digit SSCC, or "00" and one; undefined for anything else. */
function bareSscc(text: string): ParsedCode | undefined {
  if (DIGITS_18.test(text)) return checkSscc(text)
  const m = AI_00_AND_18.exec(text)
  return m ? checkSscc(m[1]!) : undefined
}

function asHttpUrl(text: string): URL | undefined {
  if (!/^https?:\/\//i.test(text)) return undefined
  try {
    return new URL(text)
  } catch {
    return undefined
  }
}

export function parse_external_code(input: unknown): ParsedCode {
  if (typeof input !== 'string' || input.length === 0) return invalid(ENTER_EXTERNAL_CODE)
  if (input.length > IDENTIFIER_LIMITS.maxScanLength) return invalid(EXTERNAL_CODE_TOO_LONG)
  // Scanners end a read with one line break.
  const text = input.replace(/(\r\n|\r|\n)$/, '')
  if (text.trim().length === 0) return invalid(ENTER_EXTERNAL_CODE)
  if (!isSafeText(text)) return invalid(EXTERNAL_CODE_UNSAFE)
  if (text.toLowerCase().startsWith('urn:epc:')) return invalid(COMPOSITE_GS1_UNSUPPORTED)
  const url = asHttpUrl(text)
  if (url) {
    if (url.hostname.toLowerCase() === DIGITAL_LINK_HOST || AI_00_SEGMENT.test(url.pathname)) return invalid(COMPOSITE_GS1_UNSUPPORTED)
    if (LOADING_PARAMETERS.some((name) => url.searchParams.has(name))) return invalid(LOADING_QR_NOT_ASSIGNABLE)
  }
  const symbology = SSCC_SYMBOLOGIES.find((prefix) => text.startsWith(prefix))
  if (symbology) {
    const m = AI_00_AND_18.exec(text.slice(symbology.length))
    return m ? checkSscc(m[1]!) : invalid(COMPOSITE_GS1_UNSUPPORTED)
  }
  if (text.startsWith('(00)')) return checkSscc(text.slice(4))
  if (BRACKETED_AI.test(text) || COMPOSITE_SYMBOLOGIES.some((prefix) => text.startsWith(prefix))) {
    return invalid(COMPOSITE_GS1_UNSUPPORTED)
  }
  const direct = bareSscc(text)
  if (direct) return direct
  const trimmed = text.trim()
  if (trimmed !== text) {
    const fromTrimmed = bareSscc(trimmed)
    if (fromTrimmed) return fromTrimmed
  }
  if (text.length > IDENTIFIER_LIMITS.maxValueLength) return invalid(EXTERNAL_CODE_TOO_LONG)
  return { status: 'valid', kind: 'barcode', value: text }
}

/** The parse asked for one kind: an SSCC stays an SSCC when a barcode is asked, other texts are refused as SSCC. */
export function parse_code_as(kind: IdentifierKind, text: unknown): ParsedCode {
  const parsed = parse_external_code(text)
  if (parsed.status === 'invalid' || kind === 'barcode' || parsed.kind === 'sscc') return parsed
  return invalid(SSCC_DIGITS)
}

function isCanonical(kind: IdentifierKind, value: string): boolean {
  const parsed = parse_code_as(kind, value)
  return parsed.status === 'valid' && parsed.kind === kind && parsed.value === value
}

export const IdentifierBindingSchema = z
  .strictObject({
    unitId: z
      .string()
      .min(1)
      .max(IDENTIFIER_LIMITS.maxUnitIdLength)
      .refine((s) => isSafeText(s) && s.trim().length > 0),
    kind: z.enum(['sscc', 'barcode']),
    value: z.string().min(1).max(IDENTIFIER_LIMITS.maxValueLength),
  })
  .refine((b) => isCanonical(b.kind, b.value), { message: NON_CANONICAL_IDENTIFIER })

export const ExternalIdentifierBindingsSchema = z
  .strictObject({
    version: z.literal(1),
    bindings: z.array(IdentifierBindingSchema).max(IDENTIFIER_LIMITS.maxBindings),
  })
  .refine((r) => new Set(r.bindings.map((b) => b.unitId)).size === r.bindings.length, { message: DUPLICATE_IDENTIFIER_BINDING })

export type IdentifierBinding = z.infer<typeof IdentifierBindingSchema>
export type ExternalIdentifierBindings = z.infer<typeof ExternalIdentifierBindingsSchema>

/** None for a record that passes its schema. */
export function identifier_messages(record: unknown): string[] {
  return ExternalIdentifierBindingsSchema.safeParse(record).success ? [] : [INVALID_IDENTIFIER_BINDINGS]
}

export type UnitLookup =
  | { status: 'invalid'; reason: string }
  | { status: 'not-found'; identifier: ExternalIdentifier }
  | { status: 'ambiguous'; identifier: ExternalIdentifier; unitIds: string[] }
  | { status: 'found'; unitId: string; identifier: ExternalIdentifier }
  | { status: 'orphan'; identifier: ExternalIdentifier; unitIds: string[] }

/** The placed unit that carries a scanned or typed code. */
export function find_unit_by_code(
  text: unknown,
  record: ExternalIdentifierBindings | undefined,
  placements: readonly { unitId: string }[],
): UnitLookup {
  const parsed = parse_external_code(text)
  if (parsed.status === 'invalid') return parsed
  const identifier: ExternalIdentifier = { kind: parsed.kind, value: parsed.value }
  if (record === undefined) return { status: 'not-found', identifier }
  if (!ExternalIdentifierBindingsSchema.safeParse(record).success) return invalid(INVALID_IDENTIFIER_BINDINGS) as UnitLookup
  const unitIds = record.bindings.filter((b) => b.kind === identifier.kind && b.value === identifier.value).map((b) => b.unitId)
  if (unitIds.length === 0) return { status: 'not-found', identifier }
  if (unitIds.length > 1) return { status: 'ambiguous', identifier, unitIds }
  const unitId = unitIds[0]!
  if (placements.some((p) => p.unitId === unitId)) return { status: 'found', unitId, identifier }
  return { status: 'orphan', identifier, unitIds: [unitId] }
}
