import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import * as axles from './axleBalance'
import * as optimiser from './optimizer'

const LANGUAGES = ['en', 'zh', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr']
const CYRILLIC = /[\u0400-\u04FF]/
const values: unknown[] = [...Object.values(optimiser), ...Object.values(axles)]
const texts = values.filter((v): v is string => typeof v === 'string' && CYRILLIC.test(v))

describe('optimiser dictionaries', () => {
  it.each(LANGUAGES)('%s translates every title and reason', (lang) => {
    const url = new URL(`../../assets/i18n/${lang}/optimiser.json`, import.meta.url)
    const dictionary = JSON.parse(readFileSync(fileURLToPath(url), 'utf8')) as Record<string, string>
    expect(Object.keys(dictionary).sort()).toEqual([...texts].sort())
    for (const text of texts) expect(dictionary[text]!.length).toBeGreaterThan(0)
  })
})
