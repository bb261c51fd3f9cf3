import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import * as catalogue from './catalogue'
import * as limits from './limits'
import * as messages from './messages'
import * as records from './records'

const LANGUAGES = ['en', 'zh', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr']
const CYRILLIC = /[\u0400-\u04FF]/

/** Every source text the core can produce or store: message constants, starting-record texts and body names. */
function sourceTexts(): string[] {
  const texts = new Set<string>()
  for (const module of [catalogue, limits, messages, records]) {
    for (const value of Object.values(module)) if (typeof value === 'string' && CYRILLIC.test(value)) texts.add(value)
  }
  for (const [name] of records.SAMPLE_ROWS) texts.add(name)
  for (const body of catalogue.BODY_LIST) if (CYRILLIC.test(body.name)) texts.add(body.name)
  for (const entry of catalogue.catalogue_entries()) texts.add(entry.note)
  return [...texts]
}

const placeholders = (text: string) => (text.match(/\{p\d\}/g) ?? []).sort()

describe('core dictionaries', () => {
  const texts = sourceTexts()
  it.each(LANGUAGES)('%s translates every core text with its placeholders', (lang) => {
    const url = new URL(`../../assets/i18n/${lang}/core.json`, import.meta.url)
    const dictionary = JSON.parse(readFileSync(fileURLToPath(url), 'utf8')) as Record<string, string>
    for (const text of texts) {
      expect(dictionary[text], `${lang}: ${text}`).toBeTypeOf('string')
      expect(dictionary[text]!.trim().length).toBeGreaterThan(0)
      expect(placeholders(dictionary[text]!)).toEqual(placeholders(text))
    }
    expect(Object.keys(dictionary).sort()).toEqual([...texts].sort())
  })
})
