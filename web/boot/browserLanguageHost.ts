// The page's language host: local storage, the address bar and the document head.
import type { LanguageHost } from '../engine/i18n'

/** The host of a browser page, or an empty host where there is no document (workers, Node). */
export function browserLanguageHost(): LanguageHost {
  if (typeof window === 'undefined' || typeof document === 'undefined') return {}
  return {
    storage: {
      // Reading `localStorage` itself throws where storage is disabled; the runtime
      // catches what these methods throw.
      getItem: (key) => window.localStorage.getItem(key),
      setItem: (key, value) => window.localStorage.setItem(key, value),
    },
    address: () => window.location.href,
    replace_address: (url) => window.history.replaceState(window.history.state, '', url),
    apply_document: (language, title, description) => {
      document.documentElement.lang = language
      document.title = title
      let meta = document.head.querySelector<HTMLMetaElement>('meta[name="description"]')
      if (!meta) {
        meta = document.createElement('meta')
        meta.name = 'description'
        document.head.append(meta)
      }
      meta.content = description
    },
    // Said on the console, where the page's test runs fail on it; the user still reads the source text.
    missing_text: (text, language) => console.error(`No ${language} translation for the shown text: ${text}`),
  }
}
