import { describe, expect, it } from 'vitest'
import type { LanguageCode } from './languages'
import {
  DOCUMENT_DESCRIPTION,
  DOCUMENT_TITLE,
  LANGUAGE_STORAGE_KEY,
  TranslationRuntime,
  type Dictionary,
  type LanguageHost,
} from './runtime'

const ENGLISH = new Map([
  ['Не помещается: {p0} из {p1}', 'Does not fit: {p0} of {p1}'],
  ['Груз', 'Cargo'],
  ['Только по-английски', 'English only'],
  [DOCUMENT_TITLE, 'Stowra — loading planner'],
  [DOCUMENT_DESCRIPTION, 'Stowra — a planner.'],
])
const GERMAN = new Map([
  ['Не помещается: {p0} из {p1}', 'Passt nicht: {p1} verfügbar, {p0} benötigt'],
  ['Груз', 'Ladung'],
  ['Только по-английски', ''],
  [DOCUMENT_TITLE, 'Stowra — Ladeplaner'],
  [DOCUMENT_DESCRIPTION, 'Stowra — ein Planer.'],
])
const FRENCH = new Map([['Груз', 'Cargaison']])

/** A host whose storage is a map and whose address is a string, recording what was applied. */
function pageHost(address = 'stowra://localhost/index.html', stored?: string) {
  const storage = new Map<string, string>(stored === undefined ? [] : [[LANGUAGE_STORAGE_KEY, stored]])
  const host = {
    storage: { getItem: (k: string) => storage.get(k) ?? null, setItem: (k: string, v: string) => void storage.set(k, v) },
    address: () => host.url,
    replace_address: (url: string) => {
      host.url = url
      host.replacements += 1
    },
    apply_document: (language: LanguageCode, title: string, description: string) => {
      host.document = { language, title, description }
    },
    url: address,
    replacements: 0,
    document: undefined as undefined | { language: string; title: string; description: string },
    stored: () => storage.get(LANGUAGE_STORAGE_KEY),
  }
  return host
}

function runtimeWith(host: LanguageHost = {}, loads: LanguageCode[] = []) {
  const module = (dictionary: Dictionary, language: LanguageCode) => async () => {
    loads.push(language)
    return { default: dictionary }
  }
  return new TranslationRuntime({ english: ENGLISH, loaders: { de: module(GERMAN, 'de'), fr: module(FRENCH, 'fr') }, host })
}

describe('translate', () => {
  it('brings a filled English message back to its key and into German', async () => {
    const runtime = runtimeWith()
    await runtime.set_language('de')
    expect(runtime.translate_current('Does not fit: 12 of 40')).toBe('Passt nicht: 40 verfügbar, 12 benötigt')
    // …and the German text goes on into any other language.
    expect(runtime.translate('en', 'Passt nicht: 40 verfügbar, 12 benötigt')).toBe('Does not fit: 12 of 40')
    expect(runtime.translate('ru', 'Passt nicht: 40 verfügbar, 12 benötigt')).toBe('Не помещается: 12 из 40')
  })

  it.each([
    { name: 'Russian shows the key', language: 'ru', text: 'Груз', want: 'Груз' },
    { name: 'blanks around the text are kept', language: 'de', text: '  Груз \n', want: '  Ladung \n' },
    { name: 'an empty entry falls back to English', language: 'de', text: 'Только по-английски', want: 'English only' },
    { name: 'a language without the entry falls back to English', language: 'fr', text: 'Не помещается: {p0} из {p1}', want: 'Does not fit: {p0} of {p1}' },
    { name: 'an unknown text is shown as it is', language: 'de', text: 'Kein Schlüssel', want: 'Kein Schlüssel' },
    { name: 'an absent text is empty', language: 'de', text: undefined, want: '' },
    { name: 'a placeholder without parameter stays visible', language: 'de', text: 'Не помещается: {p0} из {p1}', want: 'Passt nicht: {p1} verfügbar, {p0} benötigt' },
  ] as const)('$name', async ({ language, text, want }) => {
    const runtime = runtimeWith()
    await runtime.load_dictionary('de')
    expect(runtime.translate(language, text)).toBe(want)
  })

  it.each([
    { name: 'a source text no dictionary holds is reported', language: 'de', text: 'Файл сохранён. Нет такого ключа.', reported: ['de Файл сохранён. Нет такого ключа.'] },
    { name: 'a source text that only English holds is not', language: 'fr', text: 'Не помещается: {p0} из {p1}', reported: [] },
    { name: 'a name without the source script is not', language: 'de', text: 'Kein Schlüssel', reported: [] },
    { name: 'nothing is reported in Russian', language: 'ru', text: 'Нет такого ключа', reported: [] },
  ] as const)('$name', ({ language, text, reported }) => {
    const missing: string[] = []
    const runtime = runtimeWith({ missing_text: (key, in_language) => missing.push(`${in_language} ${key}`) })
    runtime.translate(language, text)
    expect(missing).toEqual(reported)
  })

  it('fills parameters by name, null as empty, and leaves missing ones visible', () => {
    const runtime = runtimeWith()
    expect(runtime.translate('en', 'Не помещается: {p0} из {p1}', { p0: 3, p1: null })).toBe('Does not fit: 3 of ')
    expect(runtime.translate('en', 'Не помещается: {p0} из {p1}', { p1: '{p0}' })).toBe('Does not fit: {p0} of {p0}')
  })

  it('takes a text given with parameters as the key itself', () => {
    // A filled text with parameters is no key, so nothing is found and nothing is matched.
    expect(runtimeWith().translate('en', 'Does not fit: 1 of 2', { p0: 'x' })).toBe('Does not fit: 1 of 2')
  })

  it('recognises a language\'s texts only once its dictionary is loaded', async () => {
    const runtime = runtimeWith()
    expect(runtime.translate('en', 'Ladung')).toBe('Ladung')
    await runtime.load_dictionary('de')
    expect(runtime.translate('en', 'Ladung')).toBe('Cargo')
  })

  it('binds a translator to a language other than the current one', async () => {
    const runtime = runtimeWith()
    await runtime.load_dictionary('de')
    expect(runtime.current_language()).toBe('en')
    expect(runtime.bound_translator('de')('Cargo')).toBe('Ladung')
  })
})

describe('load_dictionary', () => {
  it('loads each language once and nothing for English or Russian', async () => {
    const loads: LanguageCode[] = []
    const runtime = runtimeWith({}, loads)
    await Promise.all([runtime.load_dictionary('de'), runtime.load_dictionary('de'), runtime.load_dictionary('en'), runtime.load_dictionary('ru')])
    await runtime.load_dictionary('de')
    expect(loads).toEqual(['de'])
  })

  it('forgets a failed load so that it can be tried again', async () => {
    let attempts = 0
    const runtime = new TranslationRuntime({
      english: ENGLISH,
      loaders: { de: async () => (++attempts === 1 ? Promise.reject(new Error('chunk failed')) : { default: GERMAN }) },
    })
    await expect(runtime.set_language('de')).rejects.toThrow('chunk failed')
    expect(runtime.current_language()).toBe('en')
    await runtime.set_language('de')
    expect(runtime.current_language()).toBe('de')
  })
})

describe('set_language', () => {
  it('stores the choice, writes the address in place, updates the document and tells the listeners', async () => {
    const host = pageHost('stowra://localhost/index.html?project=7#plan')
    const runtime = runtimeWith(host)
    const heard: LanguageCode[] = []
    const stop = runtime.on_language_change((l) => heard.push(l))
    await runtime.set_language('de')
    expect(host.stored()).toBe('de')
    expect(host.url).toBe('stowra://localhost/index.html?project=7&lang=de#plan')
    expect(host.document).toEqual({ language: 'de', title: 'Stowra — Ladeplaner', description: 'Stowra — ein Planer.' })
    stop()
    await runtime.set_language('fr', false, false)
    expect(heard).toEqual(['de'])
    expect(host.stored()).toBe('de')
    expect(host.url).toContain('lang=de')
    expect(runtime.current_language()).toBe('fr')
  })

  it('lets the last of two overlapping choices win', async () => {
    let releaseGerman = () => {}
    const runtime = new TranslationRuntime({
      english: ENGLISH,
      loaders: {
        de: () => new Promise((resolve) => (releaseGerman = () => resolve({ default: GERMAN }))),
        fr: async () => ({ default: FRENCH }),
      },
    })
    const german = runtime.set_language('de')
    // The French choice must not wait for the German dictionary, which only arrives after it.
    const waitedForGerman = new Promise<'waited'>((resolve) => setTimeout(() => resolve('waited'), 2_000))
    await expect(Promise.race([runtime.set_language('fr').then(() => 'chosen' as const), waitedForGerman])).resolves.toBe('chosen')
    releaseGerman()
    await german
    expect(runtime.current_language()).toBe('fr')
  })

  it('ignores a storage that refuses to write', async () => {
    const runtime = runtimeWith({
      storage: {
        getItem: () => null,
        setItem: () => {
          throw new Error('QuotaExceededError')
        },
      },
    })
    await runtime.set_language('de')
    expect(runtime.current_language()).toBe('de')
  })
})

describe('init_language', () => {
  it.each([
    { name: 'the address wins over storage', address: '?lang=de-AT', stored: 'fr', want: 'de' },
    { name: 'an unsupported address language falls back to storage', address: '?lang=pt', stored: 'fr', want: 'fr' },
    { name: 'then to English', address: '?lang=pt', stored: undefined, want: 'en' },
    { name: 'an unsupported stored language falls back to English', address: '', stored: 'pt-BR', want: 'en' },
    { name: 'the stored language applies without an address parameter', address: '', stored: 'de', want: 'de' },
  ])('$name', async ({ address, stored, want }) => {
    const host = pageHost(`stowra://localhost/index.html${address}`, stored)
    const runtime = runtimeWith(host)
    await runtime.init_language()
    expect(runtime.current_language()).toBe(want)
    expect(host.stored()).toBe(want)
    expect(host.replacements).toBe(0)
  })

  it('falls back to English when storage cannot be read', async () => {
    const runtime = runtimeWith({
      storage: {
        getItem: () => {
          throw new Error('SecurityError')
        },
        setItem: () => {},
      },
    })
    await runtime.init_language()
    expect(runtime.current_language()).toBe('en')
  })
})
