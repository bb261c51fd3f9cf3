// Metric and imperial units at the edges of the planner: the planner stores and
// computes in metric units, and these functions convert only what is shown or typed.
import { counted_key, current_language, fill_placeholders, msg, translate, translate_current, type LanguageCode, type TranslationParams } from '../i18n'
import type { UnitSystem } from './model'

export type { UnitSystem } from './model'
export type Quantity = 'length' | 'mass' | 'area' | 'volume' | 'pressure' | 'floorArea' | 'force'

export interface QuantityUnits {
  /** Source texts of the labels, translated when shown. */
  readonly metric: string
  readonly imperial: string
  /** Metric units per imperial unit. */
  readonly factor: number
}

const POUND_KG = 0.45359237
const SQUARE_FOOT_M2 = 0.09290304

export const QUANTITY_UNITS: Readonly<Record<Quantity, QuantityUnits>> = {
  length: { metric: msg('см'), imperial: msg('дюйм'), factor: 2.54 },
  mass: { metric: msg('кг'), imperial: msg('фунт'), factor: POUND_KG },
  area: { metric: msg('см²'), imperial: msg('дюйм²'), factor: 6.4516 },
  volume: { metric: msg('м³'), imperial: msg('фут³'), factor: 0.028316846592 },
  pressure: { metric: msg('кг/м²'), imperial: msg('фунт/фут²'), factor: POUND_KG / SQUARE_FOOT_M2 },
  floorArea: { metric: msg('м²'), imperial: msg('фут²'), factor: SQUARE_FOOT_M2 },
  force: { metric: msg('даН'), imperial: msg('фунт-сила'), factor: 0.44482216152605 },
}

/** The order in which labels of equal length are tried when unit words are rewritten. */
const LABEL_TIE_ORDER: readonly Quantity[] = ['pressure', 'area', 'floorArea', 'volume', 'length', 'mass', 'force']

export function unit_label(quantity: Quantity, system: UnitSystem = 'metric'): string {
  return QUANTITY_UNITS[quantity][system]
}

export function to_display<T extends number | null | undefined>(value: T, quantity: Quantity, system: UnitSystem): T {
  if (value === null || value === undefined || system === 'metric') return value
  return (value / QUANTITY_UNITS[quantity].factor) as T
}

export function from_display<T extends number | null | undefined>(value: T, quantity: Quantity, system: UnitSystem): T {
  if (value === null || value === undefined || system === 'metric') return value
  const metric = value * QUANTITY_UNITS[quantity].factor
  // 15 significant digits drop the binary noise of the product: 39.37 in is 99.9998 cm.
  return (Number.isFinite(metric) ? Number(metric.toPrecision(15)) : metric) as T
}

/** The step of the arrow keys in display units. */
export function input_step(quantity: Quantity, system: UnitSystem): number {
  if (system === 'imperial') return quantity === 'area' || quantity === 'volume' || quantity === 'floorArea' ? 0.01 : 0.1
  switch (quantity) {
    case 'length':
      return 1
    case 'volume':
      return 0.001
    case 'floorArea':
      return 0.01
    default:
      return 0.1
  }
}

/** The decimals a figure of the quantity shows unless told otherwise: 3 for volume, 2 for floor area and for every other imperial figure, else 1. */
export function display_digits(quantity: Quantity, system: UnitSystem): number {
  if (quantity === 'volume') return 3
  return quantity === 'floorArea' || system === 'imperial' ? 2 : 1
}

/**
 * The decimals of an imperial number field: those of the figures beside it, so that 420 cm reads
 * 165.35 in, not 165.354331. Metric fields show the stored value as it is.
 */
export function field_precision(quantity: Quantity): number {
  return display_digits(quantity, 'imperial')
}

/** The number formatting locale of an interface language. */
export function number_locale(language: LanguageCode): string {
  return language
}

/** Percentages with at most one decimal. */
export function percent_text(value: number, locale: string): string {
  return value.toLocaleString(locale, { maximumFractionDigits: 1 })
}

export interface FormatMeasureOptions {
  readonly maximumFractionDigits?: number
  readonly minimumFractionDigits?: number
  readonly locale?: string
  readonly useGrouping?: boolean
  /** Append a blank and the unit label in the current language (default true). */
  readonly withUnit?: boolean
}

const formatters = new Map<string, Intl.NumberFormat>()

function number_format(locale: string, options: Intl.NumberFormatOptions): Intl.NumberFormat {
  const id = `${locale}|${JSON.stringify(options)}`
  let format = formatters.get(id)
  if (!format) {
    format = new Intl.NumberFormat(locale, options)
    formatters.set(id, format)
  }
  return format
}

const clamp_digits = (digits: number) => Math.min(20, Math.max(0, Math.trunc(Number.isFinite(digits) ? digits : 0)))
/** "-0", "−0,00" and the like: a negative value rounded away to zero. */
const NEGATIVE_ZERO_TEXT = /^[-\u2212]0(?:[.,]0+)?$/

export function format_measure(
  value: number | null | undefined,
  quantity: Quantity,
  system: UnitSystem = 'metric',
  options: FormatMeasureOptions = {},
): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return '—'
  const converted = to_display(value, quantity, system)
  if (!Number.isFinite(converted)) return '—'
  const shown = converted === 0 ? 0 : converted // writes minus zero as 0
  const digits = clamp_digits(options.maximumFractionDigits ?? display_digits(quantity, system))
  const useGrouping = options.useGrouping !== false
  // A value too small for the fraction digits still shows its size instead of 0.
  const tiny = shown !== 0 && Math.abs(shown) < 0.5 * 10 ** -digits
  const format: Intl.NumberFormatOptions = tiny
    ? { maximumSignificantDigits: 2, useGrouping }
    : { maximumFractionDigits: digits, minimumFractionDigits: Math.min(digits, clamp_digits(options.minimumFractionDigits ?? 0)), useGrouping }
  let text = number_format(options.locale ?? 'en', format).format(shown)
  if (NEGATIVE_ZERO_TEXT.test(text)) text = text.slice(1)
  if (options.withUnit === false) return text
  return `${text} ${translate_current(unit_label(quantity, system))}`
}

export interface FormatForInputOptions {
  /** Decimals of imperial values (default 6, 0 to 12). */
  readonly precision?: number
  /** Metric bounds of the field. */
  readonly min?: number
  readonly max?: number
}

/** The text of a number field: plain digits, no grouping, "." as separator. */
export function format_for_input(
  value: number | null | undefined,
  quantity: Quantity,
  system: UnitSystem,
  options: FormatForInputOptions = {},
): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return ''
  if (system === 'metric') return String(value === 0 ? 0 : value)
  const converted = to_display(value, quantity, system)
  const precision = Math.min(12, Math.max(0, Math.trunc(options.precision ?? 6)))
  const rounded = Number(converted.toFixed(precision))
  const { min, max } = options
  // Rounding must neither hide a small value as 0 nor push an allowed value across a bound.
  const keepUnrounded =
    (rounded === 0 && converted !== 0) ||
    (min !== undefined && value >= min && rounded < to_display(min, quantity, system)) ||
    (max !== undefined && value <= max && rounded > to_display(max, quantity, system))
  const shown = keepUnrounded ? converted : rounded
  return String(shown === 0 ? 0 : shown)
}

// Linear and unambiguous: one optional sign, digits around one separator, one exponent.
const NUMBER_TEXT = /^[+-]?(?:\d+(?:[.,]\d+)?|[.,]\d+)(?:[eE][+-]?\d+)?$/

/** A typed number in display units: null for an empty text, undefined for an invalid one. */
export function parse_display_number(text: string): number | null | undefined {
  const trimmed = text.trim()
  if (trimmed === '') return null
  if (!NUMBER_TEXT.test(trimmed)) return undefined
  const value = Number(trimmed.replace(',', '.'))
  return Number.isFinite(value) ? value : undefined
}

/** A typed value in metric units: null for an empty text, undefined for an invalid one. */
export function parse_measure(text: string, quantity: Quantity, system: UnitSystem): number | null | undefined {
  const shown = parse_display_number(text)
  if (shown === null || shown === undefined) return shown
  const metric = from_display(shown, quantity, system)
  return Number.isFinite(metric) ? metric : undefined
}

const HAN = /\p{Script=Han}/u
const LETTER = /\p{L}/u

interface LabelSwap {
  readonly from: string
  readonly to: string
  readonly han: boolean
}

/** Metric labels of the language with their imperial counterparts, longest first. */
function label_swaps(language: LanguageCode): LabelSwap[] {
  return LABEL_TIE_ORDER.map((quantity) => {
    const from = translate(language, QUANTITY_UNITS[quantity].metric)
    return { from, to: translate(language, QUANTITY_UNITS[quantity].imperial), han: HAN.test(from) }
  })
    .filter((swap) => swap.from !== '')
    .sort((a, b) => b.from.length - a.from.length)
}

function code_point_before(text: string, index: number): string {
  if (index <= 0) return ''
  const low = text.charCodeAt(index - 1)
  const pair = low >= 0xdc00 && low <= 0xdfff && index >= 2
  return String.fromCodePoint(text.codePointAt(pair ? index - 2 : index - 1) ?? 0)
}

function stands_alone(text: string, start: number, end: number): boolean {
  const before = code_point_before(text, start)
  const after = end < text.length ? String.fromCodePoint(text.codePointAt(end) ?? 0) : ''
  return !LETTER.test(before) && !LETTER.test(after)
}

/** Replaces every metric unit word with the imperial one in one pass, so no swap is swapped again. */
function swap_unit_words(text: string, swaps: readonly LabelSwap[]): string {
  let out = ''
  let i = 0
  outer: while (i < text.length) {
    for (const swap of swaps) {
      if (!text.startsWith(swap.from, i)) continue
      const end = i + swap.from.length
      if (!swap.han && !stands_alone(text, i, end)) continue
      out += swap.to
      i = end
      continue outer
    }
    out += text[i]
    i += 1
  }
  return out
}

/** A text already translated into `language` with its metric unit words replaced by the imperial ones. */
export function imperial_unit_words(text: string, language: LanguageCode): string {
  return swap_unit_words(text, label_swaps(language))
}

/** A source text in the current language, with the unit words of the given system. */
export function measurement_text(text: string, params?: TranslationParams, system: UnitSystem = 'metric'): string {
  if (system === 'metric') return translate_current(text, params)
  const language = current_language()
  // Translated without parameters, so a counted text takes its form here, from the count it is given.
  const key = counted_key(language, text.trim(), params)
  const template = swap_unit_words(translate_current(key === text.trim() ? text : key), label_swaps(language))
  return fill_placeholders(template, params)
}
