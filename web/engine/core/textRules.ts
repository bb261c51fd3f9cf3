// Small value tests shared by the record checks: ids, UUIDs, safe texts, plain objects.

import { MAX_ID_LENGTH } from './limits'

const RESERVED_KEYS = new Set(['__proto__', 'prototype', 'constructor'])
const CANONICAL_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/
const UNSAFE_CHARACTER = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}]/u
const NUL_OR_LONE_SURROGATE = /[\u0000\p{Cs}]/u
const LINE_BREAKS_AND_TABS = /[\t\n\v\f\r\u0085\u2028\u2029]+/g
const OTHER_CONTROLS = /[\u0000-\u0008\u000e-\u001f\u007f-\u0084\u0086-\u009f]/g
// Embeddings, overrides and isolates turn the text around them: a name could read otherwise than it is.
const BIDI_CONTROLS = /[\u202a-\u202e\u2066-\u2069]/g

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** Names that would reach an object's prototype when used as a key. */
export function isReservedKey(text: string): boolean {
  return RESERVED_KEYS.has(text)
}

/** A record id: 1 to 200 characters and none of the prototype names. */
export function isRecordId(value: unknown): value is string {
  return typeof value === 'string' && value.length >= 1 && value.length <= MAX_ID_LENGTH && !isReservedKey(value)
}

/** A key of a settings map: like an id, and without control characters. */
export function isSettingsKey(value: unknown): value is string {
  return isRecordId(value) && !CONTROL_CHARACTER.test(value)
}

/** Canonical UUID text: 8-4-4-4-12 lowercase hexadecimal digits. */
export function isCanonicalUuid(value: unknown): value is string {
  return typeof value === 'string' && CANONICAL_UUID.test(value)
}

/** No control, format, line or paragraph separator characters and no unpaired surrogates. */
export function isSafeText(value: string): boolean {
  return !UNSAFE_CHARACTER.test(value)
}

/** Free text of stored records: no U+0000 and no unpaired surrogate code units. */
export function isStorableText(value: string): boolean {
  return !NUL_OR_LONE_SURROGATE.test(value)
}

/**
 * A text fit for one line, such as a cargo name: tabs and line breaks become one blank, other control
 * characters and the bidirectional embeddings, overrides and isolates go.
 */
export function one_line_text(value: string): string {
  return value.replace(OTHER_CONTROLS, '').replace(BIDI_CONTROLS, '').replace(LINE_BREAKS_AND_TABS, ' ')
}

/** A name as every road into the planner takes it: one line, trimmed. */
export function clean_name(value: string): string {
  return one_line_text(value).trim()
}

/**
 * Free text that may run over several lines, such as a note: control characters other than tabs and line
 * breaks go, and so do the bidirectional embeddings, overrides and isolates, as in a name.
 */
export function printable_text(value: string): string {
  return value.replace(OTHER_CONTROLS, '').replace(BIDI_CONTROLS, '')
}

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}

export function isIntegerIn(value: unknown, min: number, max: number): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max
}

export function isNumberIn(value: unknown, min: number, max: number): value is number {
  return isFiniteNumber(value) && value >= min && value <= max
}

/**
 * Texts in UTF-16 code-unit order: the one collation of the planner. Unlike the locale's order it is the same
 * in every engine and language, so sorted results (and the plans built from them) never depend on where they run.
 */
export function compare_code_units(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}
