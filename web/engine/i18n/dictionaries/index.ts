// The dictionaries of the page: English bundled, each other language a chunk of its own
// that is fetched the first time the language is used.
import type { DictionaryLoader } from '../runtime'
import type { LanguageCode } from '../languages'

export { default as ENGLISH } from './en'

export const DICTIONARY_LOADERS: Partial<Record<LanguageCode, DictionaryLoader>> = {
  'zh-CN': () => import('./zh'),
  es: () => import('./es'),
  de: () => import('./de'),
  pl: () => import('./pl'),
  uk: () => import('./uk'),
  ro: () => import('./ro'),
  lt: () => import('./lt'),
  nb: () => import('./nb'),
  nl: () => import('./nl'),
  fr: () => import('./fr'),
}
