// The translation runtime: dictionaries keyed by the source text, the current language,
// lookups with parameters, and the language choice remembered by the page.
import {
  DEFAULT_LANGUAGE,
  LANGUAGES,
  SOURCE_LANGUAGE,
  resolve_language,
  type LanguageCode,
} from './languages'
import { counted_key } from './countedTexts'
import { msg } from './messages'
import { fill_placeholders, type TranslationParams } from './placeholders'
import { ReverseIndex, type ReverseMatch } from './reverseIndex'

export const LANGUAGE_STORAGE_KEY = 'vessora.language.v1'
export const LANGUAGE_QUERY_PARAMETER = 'lang'
export const DOCUMENT_TITLE = msg('Stowra — планировщик загрузки')
export const DOCUMENT_DESCRIPTION = msg(
  'Stowra — удобный планировщик загрузки контейнеров и грузового транспорта. Груз, 3D-план и порядок загрузки в одном месте.',
)

export type Dictionary = ReadonlyMap<string, string>

/** The script of the source texts, which no shown text of another language is left in. */
const SOURCE_SCRIPT = /\p{Script=Cyrillic}/u

/** Loads one language's dictionary module; its default export is the map. */
export type DictionaryLoader = () => Promise<{ default: Dictionary }>

/**
 * What the page offers the runtime. Every member may be absent (workers, Node); the
 * storage methods may throw (storage disabled or full), which the runtime ignores.
 */
export interface LanguageHost {
  readonly storage?: { getItem(key: string): string | null; setItem(key: string, value: string): void }
  /** The page address, read for the "lang" parameter. */
  address?(): string
  /** Replaces the page address without adding a history entry. */
  replace_address?(url: string): void
  apply_document?(language: LanguageCode, title: string, description: string): void
  /** Told of a source text shown in a language whose dictionaries lack it: the user would read Russian. */
  missing_text?(text: string, language: LanguageCode): void
}

export interface TranslationRuntimeOptions {
  /** The English dictionary, always present. */
  readonly english: Dictionary
  /** Loaders for the other languages (Russian needs none). */
  readonly loaders: Partial<Record<LanguageCode, DictionaryLoader>>
  readonly host?: LanguageHost
}

export type LanguageListener = (language: LanguageCode) => void
export type Translator = (text: string | null | undefined, params?: TranslationParams) => string

export class TranslationRuntime {
  private readonly english: Dictionary
  private readonly loaders: Partial<Record<LanguageCode, DictionaryLoader>>
  private host: LanguageHost
  private readonly dictionaries = new Map<LanguageCode, Dictionary>()
  private readonly pending = new Map<LanguageCode, Promise<void>>()
  private readonly listeners = new Set<LanguageListener>()
  private reverse: ReverseIndex | undefined
  private language: LanguageCode = DEFAULT_LANGUAGE
  private requestedLanguage = 0

  constructor(options: TranslationRuntimeOptions) {
    this.english = options.english
    this.loaders = options.loaders
    this.host = options.host ?? {}
    this.dictionaries.set('en', options.english)
  }

  /** Gives the runtime the place it stores the choice and shows the language; before that it has none. */
  attachHost(host: LanguageHost): void {
    this.host = host
  }

  current_language(): LanguageCode {
    return this.language
  }

  is_loaded(language: LanguageCode): boolean {
    return language === SOURCE_LANGUAGE || this.dictionaries.has(language)
  }

  translate(language: LanguageCode, text: string | null | undefined, params?: TranslationParams): string {
    const whole = text ?? ''
    const trimmed = whole.trim()
    if (trimmed === '') return whole
    // trimStart/trimEnd instead of /^\s+|\s+$/: the end anchor makes that regex quadratic.
    const leading = whole.slice(0, whole.length - whole.trimStart().length)
    const trailing = whole.slice(whole.trimEnd().length)
    let key = trimmed
    let parameters: TranslationParams | undefined = params
    if (params === undefined) {
      const found = this.reverse_lookup(trimmed)
      key = found.key
      parameters = found.parameters
    }
    // A counted text takes the form of its count in this language, whichever form it came in.
    return leading + fill_placeholders(this.template(language, counted_key(language, key, parameters)), parameters) + trailing
  }

  translate_current(text: string | null | undefined, params?: TranslationParams): string {
    return this.translate(this.language, text, params)
  }

  /** A translator fixed to one language, e.g. for a document printed in another language. */
  bound_translator(language: LanguageCode): Translator {
    return (text, params) => this.translate(language, text, params)
  }

  reverse_lookup(text: string): ReverseMatch {
    if (!this.reverse) {
      const loaded = LANGUAGES.flatMap((l) => this.dictionaries.get(l.code) ?? [])
      this.reverse = new ReverseIndex(this.english.keys(), loaded)
    }
    return this.reverse.lookup(text)
  }

  async load_dictionary(language: LanguageCode): Promise<void> {
    if (this.is_loaded(language)) return
    const running = this.pending.get(language)
    if (running) return running
    const loader = this.loaders[language]
    if (!loader) throw new Error(`no dictionary for language ${language}`)
    // A failed load is forgotten so that a later call can try again.
    const load = loader()
      .then((module) => {
        this.dictionaries.set(language, module.default)
        this.reverse = undefined
      })
      .finally(() => this.pending.delete(language))
    this.pending.set(language, load)
    return load
  }

  /**
   * Makes a language current once its dictionary is loaded, writes it into the address
   * ("lang") and local storage unless told not to, updates the document and tells the
   * listeners. When calls overlap, the last one wins, so a slow chunk never overrides a
   * later choice.
   */
  async set_language(language: LanguageCode, updateAddress = true, persist = true): Promise<void> {
    const code = resolve_language(language) ?? DEFAULT_LANGUAGE
    const request = ++this.requestedLanguage
    await this.load_dictionary(code)
    if (request !== this.requestedLanguage) return
    this.language = code
    if (persist) this.store_language(code)
    if (updateAddress) this.write_address_language(code)
    this.host.apply_document?.(code, this.translate(code, DOCUMENT_TITLE), this.translate(code, DOCUMENT_DESCRIPTION))
    for (const listener of [...this.listeners]) listener(code)
  }

  /** Picks the language from the address, else the stored choice, else English. */
  async init_language(): Promise<void> {
    const language = this.address_language() ?? this.stored_language() ?? DEFAULT_LANGUAGE
    await this.set_language(language, false, true)
  }

  on_language_change(listener: LanguageListener): () => void {
    this.listeners.add(listener)
    return () => {
      this.listeners.delete(listener)
    }
  }

  private template(language: LanguageCode, key: string): string {
    if (language === SOURCE_LANGUAGE) return key
    const found = this.dictionaries.get(language)?.get(key) || this.english.get(key)
    if (found) return found
    // Names, numbers and codes pass through untranslated; a text in the source script is a missing key.
    if (SOURCE_SCRIPT.test(key)) this.host.missing_text?.(key, language)
    return key
  }

  private address_language(): LanguageCode | undefined {
    const address = this.host.address?.()
    if (address === undefined) return undefined
    try {
      return resolve_language(new URL(address).searchParams.get(LANGUAGE_QUERY_PARAMETER))
    } catch {
      return undefined
    }
  }

  private stored_language(): LanguageCode | undefined {
    try {
      const stored = this.host.storage?.getItem(LANGUAGE_STORAGE_KEY)
      return resolve_language(stored)
    } catch {
      return undefined
    }
  }

  private store_language(code: LanguageCode): void {
    try {
      this.host.storage?.setItem(LANGUAGE_STORAGE_KEY, code)
    } catch {
      // The choice still applies for this session; storage being full or off is no error.
    }
  }

  private write_address_language(code: LanguageCode): void {
    const address = this.host.address?.()
    if (address === undefined || !this.host.replace_address) return
    let url: URL
    try {
      url = new URL(address)
    } catch {
      return
    }
    url.searchParams.set(LANGUAGE_QUERY_PARAMETER, code)
    this.host.replace_address(url.href)
  }
}
