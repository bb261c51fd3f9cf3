// Texts worded after a count ("1 item", "2 items"). Each such text has one source key per plural slot,
// and the translation runtime picks the slot for the count in the language shown: the right form is
// chosen when the text is shown, so a message stored or handed around filled in one language still
// reads right in another.
import type { LanguageCode } from './languages'
import { msg } from './messages'
import type { TranslationParams } from './placeholders'

/**
 * The Russian forms of one counted text: `one` for 1, 21, 31…, `few` for 2–4, 22–24…, `many` for
 * 0, 5–20, 25…; a text whose few and many forms are the same in Russian gives `many` alone. Every
 * dictionary holds each form's key with that language's form for the slot.
 */
export interface CountedText {
  readonly one: string
  readonly few?: string
  readonly many: string
  /** The parameter holding the count; "p0" when absent. The text need not show it. */
  readonly count?: string
}

type Slot = 'one' | 'few' | 'many'

export const COUNTED_TEXTS: readonly CountedText[] = [
  { one: msg('{p0} позиция в списке'), few: msg('{p0} позиции в списке'), many: msg('{p0} позиций в списке') },
  { one: msg('Ещё {p0} позиция'), few: msg('Ещё {p0} позиции'), many: msg('Ещё {p0} позиций') },
  { one: msg('{p0} место'), few: msg('{p0} места'), many: msg('{p0} мест') },
  { one: msg('место'), few: msg('места'), many: msg('мест') },
  { one: msg('Вес не указан: {p0} место'), few: msg('Вес не указан: {p0} места'), many: msg('Вес не указан: {p0} мест') },
  // "1 из 21 позиции", "1 из 25 позиций": after "из" the forms for 2–4 and for 5 are the same.
  { one: msg('{p0} из {p1} позиции'), many: msg('{p0} из {p1} позиций'), count: 'p1' },
  // The list of supporting steps in p0; p1 counts them.
  { one: msg('Опирается на шаг {p0}'), many: msg('Опирается на шаги {p0}'), count: 'p1' },
  { one: msg('Импортировать {p0} позицию'), few: msg('Импортировать {p0} позиции'), many: msg('Импортировать {p0} позиций') },
  {
    one: msg('{p0} место без веса. Заполнение по объёму доступно; общий вес и центр тяжести пока неизвестны.'),
    few: msg('{p0} места без веса. Заполнение по объёму доступно; общий вес и центр тяжести пока неизвестны.'),
    many: msg('{p0} мест без веса. Заполнение по объёму доступно; общий вес и центр тяжести пока неизвестны.'),
  },
]

const BY_KEY = new Map<string, CountedText>(COUNTED_TEXTS.flatMap((text) => [text.one, text.few ?? text.many, text.many].map((key) => [key, text] as const)))

const rules = new Map<LanguageCode, Intl.PluralRules>()

function plural_rules(language: LanguageCode): Intl.PluralRules {
  let found = rules.get(language)
  if (!found) {
    found = new Intl.PluralRules(language)
    rules.set(language, found)
  }
  return found
}

/**
 * The slot of a language's plural category. Russian and Ukrainian keep "other" for fractions, which
 * read like 2–4 ("1,5 позиции"), as Lithuanian does with "many"; every other "other" reads like 5.
 */
function slot_of(language: LanguageCode, category: Intl.LDMLPluralRule): Slot {
  if (category === 'one') return 'one'
  if (category === 'two' || category === 'few') return 'few'
  if (category === 'many') return language === 'lt' ? 'few' : 'many'
  return language === 'ru' || language === 'uk' ? 'few' : 'many'
}

// A count as a filled parameter: a number, or its text in any locale's digits grouping ("1 234", "01").
const COUNT_TEXT = /^\d[\d\s.,'\u00a0\u202f]*$/

function count_of(value: TranslationParams[string]): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.abs(value) : undefined
  if (typeof value === 'bigint') return Number(value < 0n ? -value : value)
  if (typeof value !== 'string') return undefined
  const text = value.trim()
  return COUNT_TEXT.test(text) ? Number(text.replace(/\D/g, '')) : undefined
}

/** The key of `key`'s counted text for the count in `params` in `language`; any other key as it is. */
export function counted_key(language: LanguageCode, key: string, params: TranslationParams | undefined): string {
  const text = BY_KEY.get(key)
  if (!text || !params) return key
  const count = count_of(params[text.count ?? 'p0'])
  if (count === undefined) return key
  const slot = slot_of(language, plural_rules(language).select(count))
  return slot === 'one' ? text.one : slot === 'few' ? (text.few ?? text.many) : text.many
}
