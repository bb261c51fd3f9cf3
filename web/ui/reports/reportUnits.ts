// Unit-aware report texts: numbers in the project's unit system and locale, unit labels in the document
// language, and sentences whose metric unit words become imperial ones for an imperial project.
import type { Project } from '../../engine/core/model'
import { format_measure, imperial_unit_words, number_locale, to_display, unit_label, type Quantity, type UnitSystem } from '../../engine/core/units'
import { i18n, type LanguageCode, type TranslationParams } from '../../engine/i18n'
import { counted_key, fill_placeholders } from '../../engine/i18n'
import { FRAME } from './reportTexts'

export type Tr = (text: string, params?: TranslationParams) => string

export interface ReportUnits {
  system: UnitSystem
  language: LanguageCode
  /** The value in the project's system, without its label; "—" when missing. */
  num(value: number | null | undefined, quantity: Quantity, digits?: number, fixed?: boolean): string
  /**
   * A position along a vehicle or pallet axis (length unit, one decimal by default): a value that rounds
   * to zero at those digits prints as 0, so the arithmetic's leftovers never show as "-0.00000000000004".
   */
  coordinate(value: number, digits?: number, fixed?: boolean): string
  /** A plain number in the document locale. */
  plain(value: number, digits?: number, fixed?: boolean): string
  /** The value with its unit label, or "unknown". */
  measure(value: number | null | undefined, quantity: Quantity, digits?: number): string
  label(quantity: Quantity): string
  /** A translated sentence; for an imperial project its metric unit words are replaced. */
  text(key: string, params?: TranslationParams): string
  /** A text in the second document language, unit words replaced the same way. */
  second?: (key: string, params?: TranslationParams) => string
}

/** Loads a language's dictionary and gives a translator fixed to it. */
export async function report_translator(language: LanguageCode): Promise<Tr> {
  await i18n.load_dictionary(language)
  return i18n.bound_translator(language) as Tr
}

function sentence(language: LanguageCode, system: UnitSystem, key: string, params?: TranslationParams): string {
  // The template is translated without its values, so a counted text takes its form here, from its count.
  const template = i18n.translate(language, counted_key(language, key, params), {})
  const swapped = system === 'imperial' ? imperial_unit_words(template, language) : template
  return fill_placeholders(swapped, params)
}

export function report_units(project: Project, language: LanguageCode, second?: LanguageCode): ReportUnits {
  const system: UnitSystem = project.unitSystem ?? 'metric'
  const locale = number_locale(language)
  const num = (value: number | null | undefined, quantity: Quantity, digits = 2, fixed = false) =>
    format_measure(value, quantity, system, { locale, maximumFractionDigits: digits, minimumFractionDigits: fixed ? digits : 0, withUnit: false })
  const label = (quantity: Quantity) => i18n.translate(language, unit_label(quantity, system), {})
  return {
    system,
    language,
    num,
    coordinate: (value, digits = 1, fixed = false) => num(Math.abs(to_display(value, 'length', system)) < 0.5 * 10 ** -digits ? 0 : value, 'length', digits, fixed),
    plain: (value, digits = 2, fixed = false) => format_measure(value, 'length', 'metric', { locale, maximumFractionDigits: digits, minimumFractionDigits: fixed ? digits : 0, withUnit: false }),
    measure: (value, quantity, digits = 2) => (value === null || value === undefined || !Number.isFinite(value) ? i18n.translate(language, FRAME.unknown, {}) : `${num(value, quantity, digits)} ${label(quantity)}`),
    label,
    text: (key, params) => sentence(language, system, key, params),
    ...(second && second !== language ? { second: (key: string, params?: TranslationParams) => sentence(second, system, key, params) } : {}),
  }
}

/** A stored source text with its values filled in (a reason, an assumption), in the document language. */
export function stored_text(language: LanguageCode, text: string): string {
  return i18n.translate(language, text)
}
