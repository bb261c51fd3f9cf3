import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import * as texts from './analysisTexts'

const LANGUAGES = ['en', 'zh', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr']

/** Every source text of the analyses, including those nested in the display-text records. */
function sourceTexts(value: unknown, into = new Set<string>()): Set<string> {
  if (typeof value === 'string') into.add(value)
  else if (typeof value === 'object' && value !== null) for (const v of Object.values(value)) sourceTexts(v, into)
  return into
}

const placeholders = (text: string) => (text.match(/\{p\d\}/g) ?? []).sort()

describe('analyses dictionaries', () => {
  const keys = [...sourceTexts(texts)]
  it.each(LANGUAGES)('%s translates exactly the analyses texts, keeping their placeholders', (lang) => {
    const url = new URL(`../../assets/i18n/${lang}/analyses.json`, import.meta.url)
    const dictionary = JSON.parse(readFileSync(fileURLToPath(url), 'utf8')) as Record<string, string>
    expect(Object.keys(dictionary).sort()).toEqual([...keys].sort())
    for (const key of keys) expect(placeholders(dictionary[key]!), `${lang}: ${key}`).toEqual(placeholders(key))
  })
})
