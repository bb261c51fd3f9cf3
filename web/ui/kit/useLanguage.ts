// The current language as React state: components that call it re-render on a change.
import { useSyncExternalStore } from 'react'
import { i18n } from '../../engine/i18n'
import type { LanguageCode } from '../../engine/i18n/languages'
import type { TranslationRuntime } from '../../engine/i18n/runtime'

export function useLanguage(runtime: TranslationRuntime = i18n): LanguageCode {
  const current = () => runtime.current_language()
  return useSyncExternalStore((changed) => runtime.on_language_change(changed), current, current)
}
