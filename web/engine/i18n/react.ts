// The current language as React state: components that call it re-render on a change.
import { useSyncExternalStore } from 'react'
import { i18n } from './index'
import type { LanguageCode } from './languages'
import type { TranslationRuntime } from './runtime'

export function useLanguage(runtime: TranslationRuntime = i18n): LanguageCode {
  const current = () => runtime.current_language()
  return useSyncExternalStore((changed) => runtime.on_language_change(changed), current, current)
}
