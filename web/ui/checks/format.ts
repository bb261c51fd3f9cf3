// The interface language's translator and number locale for the checks views.
import { t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import type { Formats } from './view'

export function useFormats(): Formats {
  const locale = useLanguage()
  return { tr: t, locale }
}
