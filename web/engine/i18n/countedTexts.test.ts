// Counted texts take the form of their count in the language shown, with the real dictionaries.
import { beforeAll, describe, expect, it } from 'vitest'
import { LANGUAGE_CODES, load_dictionary, translate, type LanguageCode } from '.'
import { COUNTED_TEXTS, counted_key } from './countedTexts'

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

  it('gives every form of every counted text a key of its own', () => {
    const keys = COUNTED_TEXTS.flatMap((text) => [text.one, text.few, text.many].filter((key) => key !== undefined))
    expect(new Set(keys).size).toBe(keys.length)
    expect(counted_key('en', 'Груз', { p0: 1 })).toBe('Груз')
  })
})
