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
 * dictionary holds each form's key with that language's form for the slot. A text that counts two
 * things gives, for each form of its own count, the forms of the second count.
 */
export interface CountedText {
  readonly one: CountedForm
  readonly few?: CountedForm
  readonly many: CountedForm
  /** The parameter holding the count; "p0" when absent. The text need not show it. */
  readonly count?: string
}

export type CountedForm = string | CountedText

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
  // Words shown after a count written apart from them ("12 позиций · 40 мест ·").
  { one: msg('позиция ·'), few: msg('позиции ·'), many: msg('позиций ·') },
  { one: msg('место ·'), few: msg('места ·'), many: msg('мест ·') },
  { one: msg('места. Проверьте способ загрузки перед выбором.'), many: msg('мест. Проверьте способ загрузки перед выбором.') },
  { one: msg('место. Изменение можно отменить кнопкой ↶ или {p0}.'), few: msg('места. Изменение можно отменить кнопкой ↶ или {p0}.'), many: msg('мест. Изменение можно отменить кнопкой ↶ или {p0}.'), count: 'p1' },
  { one: msg('{p0} позиция сохранена в каталог'), few: msg('{p0} позиции сохранены в каталог'), many: msg('{p0} позиций сохранено в каталог') },
  { one: msg('Показана {p0} позиция. Сохранение включит приоритет «По порядку списка». Затем пересчитайте загрузку.'), few: msg('Показаны все {p0} позиции. Сохранение включит приоритет «По порядку списка». Затем пересчитайте загрузку.'), many: msg('Показаны все {p0} позиций. Сохранение включит приоритет «По порядку списка». Затем пересчитайте загрузку.') },
  { one: msg('{p0} из {p1} места в плане'), many: msg('{p0} из {p1} мест в плане'), count: 'p1' },
  { one: msg('без {p0} места с неизвестным весом'), many: msg('без {p0} мест с неизвестным весом') },
  { one: msg('Груз упакован заново для сравнения. В вашем текущем плане размещено {p0} из {p1} места.'), many: msg('Груз упакован заново для сравнения. В вашем текущем плане размещено {p0} из {p1} мест.'), count: 'p1' },
  { one: msg('{p0} из {p1} места размещено'), many: msg('{p0} из {p1} мест размещено'), count: 'p1' },
  { one: msg('Удалена позиция «{p0}» ({p1} место)'), few: msg('Удалена позиция «{p0}» ({p1} места)'), many: msg('Удалена позиция «{p0}» ({p1} мест)'), count: 'p1' },
  { one: msg('Изменено положение {p0} места'), many: msg('Изменено положение {p0} мест') },
  { one: msg('Размещено {p0} из {p1} места · транспорт: {p2} · этапов: {p3}'), many: msg('Размещено {p0} из {p1} мест · транспорт: {p2} · этапов: {p3}'), count: 'p1' },
  { one: msg('Не размещено: {p0} место. Оно указано отдельно и не входит в этапы загрузки.'), few: msg('Не размещено: {p0} места. Они перечислены отдельно и не входят в этапы загрузки.'), many: msg('Не размещено: {p0} мест. Они перечислены отдельно и не входят в этапы загрузки.') },
  { one: msg('Прямая подача через дверь не подтверждена для {p0} места. См. замечания в конце инструкции.'), many: msg('Прямая подача через дверь не подтверждена для {p0} мест. См. замечания в конце инструкции.') },
  { one: msg('Вес не указан для {p0} размещённого места. Общая масса не подтверждена.'), many: msg('Вес не указан для {p0} размещённых мест. Общая масса не подтверждена.') },
  { one: msg('Известная масса: {p0} кг; вес не указан для {p1} места.'), many: msg('Известная масса: {p0} кг; вес не указан для {p1} мест.'), count: 'p1' },
  { one: msg('Шаги {p0}–{p1} · позиция {p2} · места {p3}–{p4} · {p5} место'), few: msg('Шаги {p0}–{p1} · позиция {p2} · места {p3}–{p4} · {p5} места'), many: msg('Шаги {p0}–{p1} · позиция {p2} · места {p3}–{p4} · {p5} мест'), count: 'p5' },
  { one: msg('{p0}  |  {p1}/{p2} место  |  {p3} м³'), few: msg('{p0}  |  {p1}/{p2} места  |  {p3} м³'), many: msg('{p0}  |  {p1}/{p2} мест  |  {p3} м³'), count: 'p2' },
  { one: msg('{p0} место · {p1} м³ · заполнение {p2}% · {p3}'), few: msg('{p0} места · {p1} м³ · заполнение {p2}% · {p3}'), many: msg('{p0} мест · {p1} м³ · заполнение {p2}% · {p3}') },
  { one: msg('{p0} / {p1} место'), few: msg('{p0} / {p1} места'), many: msg('{p0} / {p1} мест'), count: 'p1' },
  { one: msg('{p0} место · {p1}'), few: msg('{p0} места · {p1}'), many: msg('{p0} мест · {p1}') },
  // Pieces. The abbreviation "шт." reads the same after every count, so the keys are the full words; the
  // other languages keep their abbreviations, each in its own form ("1 pc.", "2 pcs.").
  { one: msg('{p0} штука'), few: msg('{p0} штуки'), many: msg('{p0} штук') },
  { one: msg('штука'), few: msg('штуки'), many: msg('штук') },
  { one: msg('Позиция {p0} · {p1} — {p2} штука · {p3} см · {p4}'), few: msg('Позиция {p0} · {p1} — {p2} штуки · {p3} см · {p4}'), many: msg('Позиция {p0} · {p1} — {p2} штук · {p3} см · {p4}'), count: 'p2' },
  { one: msg('Воспроизведение группами по {p0} месту'), few: msg('Воспроизведение группами по {p0} места'), many: msg('Воспроизведение группами по {p0} мест') },
  // Texts counting two things: the forms of the first count, each with the forms of the second.
  {
    one: {
      one: msg('Размещено {p0} из {p1} грузового места в {p2} единице транспорта.'),
      many: msg('Размещено {p0} из {p1} грузовых мест в {p2} единице транспорта.'),
      count: 'p1',
    },
    many: {
      one: msg('Размещено {p0} из {p1} грузового места в {p2} единицах транспорта.'),
      many: msg('Размещено {p0} из {p1} грузовых мест в {p2} единицах транспорта.'),
      count: 'p1',
    },
    count: 'p2',
  },
  {
    one: {
      one: msg('Вес не указан для {p0} места ({p1} позиция). Общая масса и центр тяжести не рассчитаны.'),
      few: msg('Вес не указан для {p0} места ({p1} позиции). Общая масса и центр тяжести не рассчитаны.'),
      many: msg('Вес не указан для {p0} места ({p1} позиций). Общая масса и центр тяжести не рассчитаны.'),
      count: 'p1',
    },
    many: {
      one: msg('Вес не указан для {p0} мест ({p1} позиция). Общая масса и центр тяжести не рассчитаны.'),
      few: msg('Вес не указан для {p0} мест ({p1} позиции). Общая масса и центр тяжести не рассчитаны.'),
      many: msg('Вес не указан для {p0} мест ({p1} позиций). Общая масса и центр тяжести не рассчитаны.'),
      count: 'p1',
    },
    count: 'p0',
  },
  {
    one: {
      one: msg('Верхние ярусы: {p0} место. Прямая подача в заданном порядке не подтверждена: {p1} место.'),
      few: msg('Верхние ярусы: {p0} место. Прямая подача в заданном порядке не подтверждена: {p1} места.'),
      many: msg('Верхние ярусы: {p0} место. Прямая подача в заданном порядке не подтверждена: {p1} мест.'),
      count: 'p1',
    },
    few: {
      one: msg('Верхние ярусы: {p0} места. Прямая подача в заданном порядке не подтверждена: {p1} место.'),
      few: msg('Верхние ярусы: {p0} места. Прямая подача в заданном порядке не подтверждена: {p1} места.'),
      many: msg('Верхние ярусы: {p0} места. Прямая подача в заданном порядке не подтверждена: {p1} мест.'),
      count: 'p1',
    },
    many: {
      one: msg('Верхние ярусы: {p0} мест. Прямая подача в заданном порядке не подтверждена: {p1} место.'),
      few: msg('Верхние ярусы: {p0} мест. Прямая подача в заданном порядке не подтверждена: {p1} места.'),
      many: msg('Верхние ярусы: {p0} мест. Прямая подача в заданном порядке не подтверждена: {p1} мест.'),
      count: 'p1',
    },
    count: 'p0',
  },
]

/** Every key of a counted text, each form once. */
export function counted_forms(text: CountedText): string[] {
  return [text.one, text.few, text.many].flatMap((form) => (form === undefined ? [] : typeof form === 'string' ? [form] : counted_forms(form)))
}

const BY_KEY = new Map<string, CountedText>(COUNTED_TEXTS.flatMap((text) => counted_forms(text).map((key) => [key, text] as const)))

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

/** The key of `key`'s counted text for the counts in `params` in `language`; any other key as it is. */
export function counted_key(language: LanguageCode, key: string, params: TranslationParams | undefined): string {
  const text = BY_KEY.get(key)
  if (!text || !params) return key
  let form: CountedForm = text
  while (typeof form !== 'string') {
    const count = count_of(params[form.count ?? 'p0'])
    // Without a count the form the key was written in is kept.
    if (count === undefined) return key
    const slot = slot_of(language, plural_rules(language).select(count))
    form = slot === 'one' ? form.one : slot === 'few' ? (form.few ?? form.many) : form.many
  }
  return form
}
