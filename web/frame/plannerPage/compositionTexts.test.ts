import { describe, expect, it } from 'vitest'
import { load_dictionary, translate } from '../../engine/i18n'
import { eyebrow } from './compositionTexts'

describe('eyebrow', () => {
  it.each([
    { language: 'en', system: 'metric', want: 'EVERY CENTIMETER COUNTS' },
    { language: 'en', system: 'imperial', want: 'EVERY INCH COUNTS' },
    { language: 'de', system: 'imperial', want: 'JEDER ZOLL ZÄHLT' },
    { language: 'zh-CN', system: 'imperial', want: '每一英寸都很重要' },
    { language: 'ru', system: 'imperial', want: 'КАЖДЫЙ ДЮЙМ НА СЧЕТУ' },
  ] as const)('heads a $system project in $language with the unit it is measured in', async ({ language, system, want }) => {
    await load_dictionary(language)
    expect(translate(language, eyebrow(system))).toBe(want)
  })
})
