// Counted texts take the form of their count in the language shown, with the real dictionaries.
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { beforeAll, describe, expect, it } from 'vitest'
import { LANGUAGE_CODES, load_dictionary, translate, type LanguageCode } from '.'
import { COUNTED_TEXTS, counted_forms, counted_key } from './countedTexts'

const ROWS = '{p0} позиций в списке'
const MORE = 'Ещё {p0} позиций'

// Reading all twelve dictionaries at once can take longer than a hook's default on a busy machine.
beforeAll(async () => {
  await Promise.all(LANGUAGE_CODES.map((language) => load_dictionary(language)))
}, 60_000)

describe('counted texts', () => {
  it.each([
    { language: 'en', count: 1, text: ROWS, want: '1 item in the list' },
    { language: 'en', count: 2, text: ROWS, want: '2 items in the list' },
    { language: 'en', count: 0, text: ROWS, want: '0 items in the list' },
    { language: 'en', count: 1, text: MORE, want: '1 more position' },
    { language: 'en', count: 21, text: MORE, want: '21 more positions' },
    { language: 'de', count: 1, text: ROWS, want: '1 Position in der Liste' },
    { language: 'de', count: 3, text: ROWS, want: '3 Positionen in der Liste' },
    { language: 'ru', count: 1, text: ROWS, want: '1 позиция в списке' },
    { language: 'ru', count: 3, text: ROWS, want: '3 позиции в списке' },
    { language: 'ru', count: 11, text: ROWS, want: '11 позиций в списке' },
    { language: 'ru', count: 21, text: ROWS, want: '21 позиция в списке' },
    { language: 'ru', count: 25, text: ROWS, want: '25 позиций в списке' },
    { language: 'uk', count: 22, text: ROWS, want: '22 позиції у списку' },
    { language: 'pl', count: 1, text: ROWS, want: '1 pozycja na liście' },
    { language: 'pl', count: 4, text: ROWS, want: '4 pozycje na liście' },
    { language: 'pl', count: 12, text: ROWS, want: '12 pozycji na liście' },
    { language: 'pl', count: 22, text: ROWS, want: '22 pozycje na liście' },
    { language: 'lt', count: 1, text: ROWS, want: '1 pozicija sąraše' },
    { language: 'lt', count: 5, text: ROWS, want: '5 pozicijos sąraše' },
    { language: 'lt', count: 10, text: ROWS, want: '10 pozicijų sąraše' },
    { language: 'ro', count: 1, text: ROWS, want: '1 articol în listă' },
    { language: 'ro', count: 19, text: ROWS, want: '19 articole în listă' },
    { language: 'ro', count: 20, text: ROWS, want: '20 de articole în listă' },
    { language: 'fr', count: 0, text: ROWS, want: '0 article dans la liste' },
    { language: 'fr', count: 2, text: ROWS, want: '2 articles dans la liste' },
    { language: 'zh-CN', count: 1, text: ROWS, want: '清单中有 1 项' },
  ] as const)('$language, $count: $want', ({ language, count, text, want }) => {
    expect(translate(language as LanguageCode, text, { p0: count })).toBe(want)
  })

  it.each([
    { language: 'en', p0: '48', p1: 1, want: 'Supported by step 48' },
    { language: 'en', p0: '12–14', p1: 3, want: 'Supported by steps 12–14' },
    { language: 'de', p0: '7', p1: 1, want: 'Steht auf Schritt 7' },
    { language: 'ru', p0: '7', p1: 1, want: 'Опирается на шаг 7' },
    { language: 'ru', p0: '7, 8', p1: 2, want: 'Опирается на шаги 7, 8' },
    { language: 'pl', p0: '7, 8', p1: 2, want: 'Opiera się na krokach 7, 8' },
  ] as const)('the supporting steps are counted apart from the list they show: $want', ({ language, p0, p1, want }) => {
    expect(translate(language as LanguageCode, 'Опирается на шаги {p0}', { p0, p1 })).toBe(want)
  })

  it.each([
    { name: 'a number', p0: 1, want: '1 item in the list' },
    { name: 'a number written as text', p0: '1', want: '1 item in the list' },
    { name: 'a count with two digits', p0: '01', want: '01 item in the list' },
    { name: 'a grouped count', p0: '1,001', want: '1,001 items in the list' },
    { name: 'a text that is no count keeps the key', p0: 'some', want: 'some items in the list' },
  ])('reads the count from $name', ({ p0, want }) => expect(translate('en', ROWS, { p0 })).toBe(want))

  it('takes the form of the count again when a filled text is shown in another language', () => {
    expect(translate('de', '1 item in the list')).toBe('1 Position in der Liste')
    expect(translate('ru', '2 Positionen in der Liste')).toBe('2 позиции в списке')
    expect(translate('en', '21 позиция в списке')).toBe('21 items in the list')
  })

  it('counts by another parameter or without showing the count', () => {
    expect(translate('en', '{p0} из {p1} позиций', { p0: 1, p1: 1 })).toBe('1 from 1 position')
    expect(translate('en', '{p0} из {p1} позиций', { p0: 1, p1: 2 })).toBe('1 from 2 positions')
    expect(translate('ru', '{p0} из {p1} позиций', { p0: 3, p1: 21 })).toBe('3 из 21 позиции')
    expect(translate('ru', '{p0} из {p1} позиций', { p0: 3, p1: 22 })).toBe('3 из 22 позиций')
    expect(translate('en', 'мест', { p0: 1 })).toBe('place')
    expect(translate('en', 'мест', { p0: 5 })).toBe('places')
    expect(translate('en', 'мест')).toBe('places')
  })

  // The cargo list's footer (all rows listed), a count of pieces and the pieces word beside a count shown apart,
  // at the counts whose forms differ in some of these languages.
  const COUNTS = [1, 2, 5, 17, 21] as const
  it.each([
    { language: 'en', forms: ['1 from 1 position', '2 from 2 positions', '5 from 5 positions', '17 from 17 positions', '21 from 21 positions'] },
    { language: 'ru', forms: ['1 из 1 позиции', '2 из 2 позиций', '5 из 5 позиций', '17 из 17 позиций', '21 из 21 позиции'] },
    { language: 'pl', forms: ['1 z 1 pozycji', '2 z 2 pozycji', '5 z 5 pozycji', '17 z 17 pozycji', '21 z 21 pozycji'] },
    { language: 'de', forms: ['1 von 1 Position', '2 von 2 Positionen', '5 von 5 Positionen', '17 von 17 Positionen', '21 von 21 Positionen'] },
    { language: 'zh-CN', forms: ['1 / 1 项', '2 / 2 项', '5 / 5 项', '17 / 17 项', '21 / 21 项'] },
  ] as const)('the cargo list footer in $language', ({ language, forms }) => {
    expect(COUNTS.map((n) => translate(language as LanguageCode, '{p0} из {p1} позиций', { p0: n, p1: n }))).toEqual(forms)
  })

  it.each([
    { language: 'en', forms: ['1 pc.', '2 pcs.', '5 pcs.', '17 pcs.', '21 pcs.'], word: ['pc.', 'pcs.', 'pcs.', 'pcs.', 'pcs.'] },
    { language: 'ru', forms: ['1 штука', '2 штуки', '5 штук', '17 штук', '21 штука'], word: ['штука', 'штуки', 'штук', 'штук', 'штука'] },
    { language: 'pl', forms: ['1 szt.', '2 szt.', '5 szt.', '17 szt.', '21 szt.'], word: ['szt.', 'szt.', 'szt.', 'szt.', 'szt.'] },
    { language: 'de', forms: ['1 Stk.', '2 Stk.', '5 Stk.', '17 Stk.', '21 Stk.'], word: ['Stk.', 'Stk.', 'Stk.', 'Stk.', 'Stk.'] },
    { language: 'zh-CN', forms: ['1 个', '2 个', '5 个', '17 个', '21 个'], word: ['个', '个', '个', '个', '个'] },
  ] as const)('pieces in $language', ({ language, forms, word }) => {
    expect(COUNTS.map((n) => translate(language as LanguageCode, '{p0} штук', { p0: n }))).toEqual(forms)
    expect(COUNTS.map((n) => translate(language as LanguageCode, 'штук', { p0: n }))).toEqual(word)
  })

  it('reads a count written with two digits by its value', () => {
    expect(translate('en', 'штук', { p0: '01' })).toBe('pc.')
    expect(translate('en', 'штук', { p0: '02' })).toBe('pcs.')
  })

  const PLACED = 'Размещено {p0} из {p1} грузовых мест в {p2} единицах транспорта.'
  const NO_WEIGHT = 'Вес не указан для {p0} мест ({p1} позиций). Общая масса и центр тяжести не рассчитаны.'
  const TIERS = 'Верхние ярусы: {p0} мест. Прямая подача в заданном порядке не подтверждена: {p1} мест.'
  it.each([
    { language: 'en', text: PLACED, params: { p0: 1, p1: 1, p2: 1 }, want: 'Placed 1 of 1 cargo unit in 1 transport unit.' },
    { language: 'en', text: PLACED, params: { p0: 9, p1: 9, p2: 2 }, want: 'Placed 9 of 9 cargo units in 2 transport units.' },
    { language: 'en', text: PLACED, params: { p0: 1, p1: 1, p2: 3 }, want: 'Placed 1 of 1 cargo unit in 3 transport units.' },
    { language: 'ru', text: PLACED, params: { p0: 21, p1: 21, p2: 1 }, want: 'Размещено 21 из 21 грузового места в 1 единице транспорта.' },
    { language: 'ru', text: PLACED, params: { p0: 5, p1: 5, p2: 3 }, want: 'Размещено 5 из 5 грузовых мест в 3 единицах транспорта.' },
    { language: 'pl', text: PLACED, params: { p0: 1, p1: 1, p2: 1 }, want: 'Rozmieszczono 1 z 1 jednostki ładunku w 1 jednostce transportowej.' },
    { language: 'en', text: NO_WEIGHT, params: { p0: 1, p1: 1 }, want: 'Weight not set for 1 location (1 item). Total weight and center of gravity are not calculated.' },
    { language: 'uk', text: NO_WEIGHT, params: { p0: 2, p1: 2 }, want: 'Вагу не вказано для 2 місць (2 позиції). Загальну масу та центр ваги не розраховано.' },
    { language: 'ru', text: NO_WEIGHT, params: { p0: 25, p1: 21 }, want: 'Вес не указан для 25 мест (21 позиция). Общая масса и центр тяжести не рассчитаны.' },
    { language: 'ru', text: TIERS, params: { p0: 1, p1: 3 }, want: 'Верхние ярусы: 1 место. Прямая подача в заданном порядке не подтверждена: 3 места.' },
    { language: 'pl', text: TIERS, params: { p0: 2, p1: 5 }, want: 'Wyższe warstwy: 2 miejsca. Wsuwanie na wprost w zadanej kolejności niepotwierdzone: 5 miejsc.' },
    { language: 'lt', text: TIERS, params: { p0: 10, p1: 1 }, want: 'Viršutiniai aukštai: 10 vietų. Tiesus įkėlimas nurodyta tvarka nepatvirtintas: 1 vieta.' },
  ] as const)('two counts, each with its form: $want', ({ language, text, params, want }) => {
    expect(translate(language as LanguageCode, text, params)).toBe(want)
  })

  it('takes both forms again when a text filled with two counts is shown in another language', () => {
    expect(translate('de', 'Placed 1 of 1 cargo unit in 1 transport unit.')).toBe('1 von 1 Ladeeinheit in 1 Transporteinheit platziert.')
    expect(translate('en', 'Размещено 3 из 3 грузовых мест в 1 единице транспорта.')).toBe('Placed 3 of 3 cargo units in 1 transport unit.')
  })

  it.each([
    { language: 'en', text: 'мест ·', count: 1, want: 'place ·' },
    { language: 'en', text: 'позиций ·', count: 1, want: 'position ·' },
    { language: 'ro', text: 'позиций ·', count: 20, want: 'de poziții ·' },
    { language: 'uk', text: 'мест ·', count: 3, want: 'місця ·' },
    { language: 'en', text: 'мест. Проверьте способ загрузки перед выбором.', count: 1, want: 'place. Check loading method before selecting.' },
    { language: 'ru', text: 'мест. Проверьте способ загрузки перед выбором.', count: 21, want: 'места. Проверьте способ загрузки перед выбором.' },
  ] as const)('a word after a count shown apart: $language, $count: $want', ({ language, text, count, want }) => {
    expect(translate(language as LanguageCode, text, { p0: count })).toBe(want)
  })

  it.each([
    { language: 'en', count: 1, want: 'place. Change can be undone with button ↶ or Ctrl+Z.' },
    { language: 'pl', count: 3, want: 'miejsca. Zmianę można cofnąć przyciskiem ↶ lub Ctrl+Z.' },
    { language: 'ru', count: 5, want: 'мест. Изменение можно отменить кнопкой ↶ или Ctrl+Z.' },
  ] as const)('a word counted apart beside a parameter of its own: $language, $count', ({ language, count, want }) => {
    expect(translate(language as LanguageCode, 'мест. Изменение можно отменить кнопкой ↶ или {p0}.', { p0: 'Ctrl+Z', p1: count })).toBe(want)
  })

  it('gives every form of every counted text a key of its own', () => {
    const keys = COUNTED_TEXTS.flatMap(counted_forms)
    expect(new Set(keys).size).toBe(keys.length)
    expect(counted_key('en', 'Груз', { p0: 1 })).toBe('Груз')
  })
})

// A key where a count stands right before the word it counts ("{p0} мест", "из {p1} позиций") reads wrong
// for some counts unless it is a counted text; so does a word shown after a count written apart ("мест ·").
// Limits ("не более {p0} позиций", "более {p0} единиц") name a fixed number and keep one form.
describe('every text worded after a count is a counted text', () => {
  const COUNTED_WORD = String.raw`(?:мест[оау]?|позици[йияю]|единиц[аыуе]?|единицах)(?![а-яё])`
  const AFTER_COUNT = new RegExp(String.raw`(?<!более |более чем из |до |лимит )\{p\d\}\s+(?:[а-яё]+(?:ых|ого|ённых|ённого)\s+)?${COUNTED_WORD}`, 'i')
  const AFTER_A_COUNT_SHOWN_APART = new RegExp(String.raw`^${COUNTED_WORD}(?: ·|\.|$)`)
  const DICTIONARY = join(import.meta.dirname, '..', '..', 'assets', 'i18n', 'en')
  const keys = readdirSync(DICTIONARY).flatMap((file) => Object.keys(JSON.parse(readFileSync(join(DICTIONARY, file), 'utf8')) as Record<string, string>))
  const counted = new Set(COUNTED_TEXTS.flatMap(counted_forms))

  it('finds the texts it looks for', () => {
    expect(AFTER_COUNT.test('Размещено {p0} из {p1} грузовых мест в {p2} единицах транспорта.')).toBe(true)
    expect(AFTER_COUNT.test('Проект может содержать не более {p0} позиций груза.')).toBe(false)
    expect(AFTER_A_COUNT_SHOWN_APART.test('мест ·')).toBe(true)
    expect(AFTER_A_COUNT_SHOWN_APART.test('мест. Проверьте способ загрузки перед выбором.')).toBe(true)
    expect(AFTER_A_COUNT_SHOWN_APART.test('место закреплено')).toBe(false)
  })

  it('has every form of each such key', () => {
    const uncounted = keys.filter((key) => (AFTER_COUNT.test(key) || AFTER_A_COUNT_SHOWN_APART.test(key)) && !counted.has(key))
    expect(uncounted).toEqual([])
  })
})
