// The page leaves' translator and number locale, following the interface language.
import { useMemo } from 'react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import { number_locale } from '../../engine/core/units'
import type { Formats } from './figures'

export function useFormats(): Formats {
  const language = useLanguage()
  return useMemo(() => ({ tr: (text: string, params?: Record<string, string | number>) => t(text, params), locale: number_locale(language) }), [language])
}
