// The page's translation runtime and the calls other modules use.
//
// Source texts are Russian and are the dictionary keys. Write them where they are
// translated as `t('…')` (or `translate_current`, `measurement_text`, `text` from
// `useMeasurements`, `translate(language, '…')`), and wrap texts that are stored or
// handed around before they are shown in `msg('…')`: the dictionary test reads those
// literal arguments and requires an entry for each in every dictionary.
import { DICTIONARY_LOADERS, ENGLISH } from './dictionaries'
import type { LanguageCode } from './languages'
import type { TranslationParams } from './placeholders'
import { TranslationRuntime, type LanguageListener } from './runtime'

export {
  DEFAULT_LANGUAGE,
  LANGUAGES,
  SOURCE_LANGUAGE,
  dictionary_folder,
  isLanguageCode,
  LANGUAGE_CODES,
  resolve_language,
  type Language,
  type LanguageCode,
} from './languages'
export { msg } from './messages'
export { COUNTED_TEXTS, counted_key, type CountedText } from './countedTexts'
export { fill_placeholders, placeholder_names, type TranslationParams } from './placeholders'
export { MAX_PATTERN_TEXT_LENGTH, type ReverseMatch } from './reverseIndex'
export {
  DOCUMENT_DESCRIPTION,
  DOCUMENT_TITLE,
  LANGUAGE_QUERY_PARAMETER,
  LANGUAGE_STORAGE_KEY,
  TranslationRuntime,
  type Dictionary,
  type DictionaryLoader,
  type LanguageHost,
  type LanguageListener,
  type TranslationRuntimeOptions,
  type Translator,
} from './runtime'

/**
 * The one runtime of this page or worker. It starts without a host; the page's
 * start attaches the browser's (storage, address, document head), so that this
 * module and everything that translates stay free of the DOM.
 */
export const i18n = new TranslationRuntime({
  english: ENGLISH,
  loaders: DICTIONARY_LOADERS,
})

export function translate(language: LanguageCode, text: string | null | undefined, params?: TranslationParams): string {
  return i18n.translate(language, text, params)
}

export function translate_current(text: string | null | undefined, params?: TranslationParams): string {
  return i18n.translate_current(text, params)
}

/** Short form of `translate_current` for texts written in place. */
export const t = translate_current

export const bound_translator = (language: LanguageCode) => i18n.bound_translator(language)
export const reverse_lookup = (text: string) => i18n.reverse_lookup(text)
export const load_dictionary = (language: LanguageCode) => i18n.load_dictionary(language)
export const set_language = (language: LanguageCode, updateAddress = true, persist = true) =>
  i18n.set_language(language, updateAddress, persist)
export const init_language = () => i18n.init_language()
export const current_language = () => i18n.current_language()
export const on_language_change = (listener: LanguageListener) => i18n.on_language_change(listener)
