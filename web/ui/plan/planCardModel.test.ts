import { describe, expect, it } from 'vitest'
import { load_dictionary, translate } from '../../engine/i18n'
import { body } from '../../tests/planner/fixtures'
import { container_tab_label } from './planCardModel'

describe('container_tab_label', () => {
  const van = body({ preset: 'van', name: 'Фургон 3,5 т' })
  it.each([
    { language: 'en', b: van, index: 0, want: 'Vehicle 01 · Van 3.5 t' },
    { language: 'de', b: van, index: 0, want: 'Fahrzeug 01 · Transporter 3,5 t' },
    { language: 'ru', b: van, index: 0, want: 'Машина 01 · Фургон 3,5 т' },
    { language: 'zh-CN', b: van, index: 0, want: '车辆 01 · 3.5 吨厢式货车' },
    { language: 'de', b: body({ preset: '40hc', name: 'Мой контейнер' }), index: 9, want: 'Container 10 · Мой контейнер' },
  ] as const)('names $language tab $index by the body kind, number and display name', async ({ language, b, index, want }) => {
    await load_dictionary(language)
    expect(container_tab_label(index, b, (text) => translate(language, text))).toBe(want)
  })
})
