// Millimetres in the user's message become centimetres before it is sent, so the model reads the planner's
// own unit. A number's separators are read by the interface language; a form that language does not use is
// left as the user wrote it.

import type { LanguageCode } from '../../engine/core/model'

const GROUP = /[ \u00A0\u202F]/g
// A number not glued to a digit or separator before it, its unit word, and (for the Latin and Cyrillic words)
// no letter after it.
const MILLIMETRES = /(?<![0-9.,])(\d+(?:(?:[.,]|[ \u00A0\u202F])\d+)*)[ \u00A0\u202F]*(?:(毫米)|(мм|mm|mil[ií]metros?|millim[eè]t(?:er|re)s?)(?!\p{L}))/giu

const COMMA_GROUPS = /^\d{1,3}(?:,\d{3})+(?:\.\d+)?$/
const DOT_GROUPS = /^\d{1,3}(?:\.\d{3})+(?:,\d+)?$/
const PLAIN = /^\d+(?:[.,]\d+)?$/

/** The number's value as the language writes it, or null for a form it does not use. */
function readNumber(text: string, language: LanguageCode): number | null {
  const joined = text.replace(GROUP, '')
  if ((language === 'en' || language === 'zh-CN') && COMMA_GROUPS.test(joined)) return Number(joined.replace(/,/g, ''))
  if ((language === 'es' || language === 'de' || language === 'nl') && DOT_GROUPS.test(joined)) return Number(joined.replace(/\./g, '').replace(',', '.'))
  if (PLAIN.test(joined)) return Number(joined.replace(',', '.'))
  return null
}

/** A tenth of the value without the float noise of the division. */
const tenth = (value: number) => String(Number((value / 10).toFixed(9)))

export function normalise_millimetres(message: string, language: LanguageCode): string {
  return message.replace(MILLIMETRES, (whole, number: string) => {
    const value = readNumber(number, language)
    return value === null || !Number.isFinite(value) ? whole : `${tenth(value)} см`
  })
}
