import { describe, expect, it } from 'vitest'
import { LANGUAGES, resolve_language } from './languages'
import { translate } from './index'

describe('resolve_language', () => {
  it.each([
    { tag: 'de', want: 'de' },
    { tag: ' DE ', want: 'de' },
    { tag: 'de-AT', want: 'de' },
    { tag: 'zh-cn', want: 'zh-CN' },
    { tag: 'zh-TW', want: 'zh-CN' },
    { tag: 'zh_Hant_HK', want: 'zh-CN' },
    { tag: 'no', want: 'nb' },
    { tag: 'NO_no', want: 'nb' },
    { tag: 'nb-NO', want: 'nb' },
    { tag: 'nl-BE', want: 'nl' },
    { tag: 'fr-CA', want: 'fr' },
    { tag: 'fr-CH', want: 'fr' },
    { tag: 'pt-BR', want: undefined },
    { tag: 'pt', want: undefined },
    { tag: '', want: undefined },
    { tag: '   ', want: undefined },
    { tag: 'constructor', want: undefined },
    { tag: 42, want: undefined },
    { tag: null, want: undefined },
  ])('$tag → $want', ({ tag, want }) => expect(resolve_language(tag)).toBe(want))
})

describe('LANGUAGES', () => {
  it('lists the twelve languages in order', () => {
    expect(LANGUAGES.map((l) => l.code)).toEqual(['en', 'ru', 'zh-CN', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr'])
  })

  it('has English dictionary entries that read as the English names', () => {
    for (const language of LANGUAGES) expect(translate('en', language.name)).toBe(language.englishName)
  })
})
