// The 12 interface languages, their names and the rules that map a language tag to one.
import { msg } from './messages'

/** The 12 interface and document languages, in their display order. */
export const LANGUAGE_CODES = ['en', 'ru', 'zh-CN', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr'] as const
export type LanguageCode = (typeof LANGUAGE_CODES)[number]

export interface Language {
  readonly code: LanguageCode
  /** The name as its speakers write it; shown untranslated. */
  readonly nativeName: string
  readonly englishName: string
  /** The source text of the name, translated into the current language when shown. */
  readonly name: string
}

export const LANGUAGES: readonly Language[] = [
  { code: 'en', nativeName: 'English', englishName: 'English', name: msg('Английский') },
  { code: 'ru', nativeName: 'Русский', englishName: 'Russian', name: msg('Русский') },
  { code: 'zh-CN', nativeName: '简体中文', englishName: 'Simplified Chinese', name: msg('Китайский (упрощённый)') },
  { code: 'es', nativeName: 'Español', englishName: 'Spanish', name: msg('Испанский') },
  { code: 'de', nativeName: 'Deutsch', englishName: 'German', name: msg('Немецкий') },
  { code: 'pl', nativeName: 'Polski', englishName: 'Polish', name: msg('Польский') },
  { code: 'uk', nativeName: 'Українська', englishName: 'Ukrainian', name: msg('Украинский') },
  { code: 'ro', nativeName: 'Română', englishName: 'Romanian', name: msg('Румынский') },
  { code: 'lt', nativeName: 'Lietuvių', englishName: 'Lithuanian', name: msg('Литовский') },
  { code: 'nb', nativeName: 'Norsk bokmål', englishName: 'Norwegian Bokmål', name: msg('Норвежский (букмол)') },
  { code: 'nl', nativeName: 'Nederlands', englishName: 'Dutch', name: msg('Нидерландский') },
  { code: 'fr', nativeName: 'Français', englishName: 'French', name: msg('Французский') },
]

/** The source language: its texts are the dictionary keys, so it has no dictionary. */
export const SOURCE_LANGUAGE: LanguageCode = 'ru'
export const DEFAULT_LANGUAGE: LanguageCode = 'en'

const ALIASES: Readonly<Record<string, LanguageCode>> = {
  'nb-no': 'nb',
  no: 'nb',
  'no-no': 'nb',
  'nl-nl': 'nl',
  'nl-be': 'nl',
  'fr-fr': 'fr',
  'fr-ca': 'fr',
}

const BY_LOWER_CODE = new Map<string, LanguageCode>(LANGUAGES.map((l) => [l.code.toLowerCase(), l.code]))

/** Maps a language tag ("de-AT", "zh_TW", "NO") to a supported code, or undefined. */
export function resolve_language(tag: unknown): LanguageCode | undefined {
  if (typeof tag !== 'string') return undefined
  const wanted = tag.trim().toLowerCase().replaceAll('_', '-')
  if (wanted === '') return undefined
  const exact = BY_LOWER_CODE.get(wanted) ?? (Object.hasOwn(ALIASES, wanted) ? ALIASES[wanted] : undefined)
  if (exact) return exact
  const primary = wanted.split('-', 1)[0] ?? ''
  if (primary === 'zh') return 'zh-CN'
  return BY_LOWER_CODE.get(primary)
}

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === 'string' && (LANGUAGE_CODES as readonly string[]).includes(value)
}

/** The folder name of a language's dictionary files under assets/i18n. */
export function dictionary_folder(code: LanguageCode): string {
  return code === 'zh-CN' ? 'zh' : code
}
