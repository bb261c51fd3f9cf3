// The page leaves' translator and number locale, following the interface language and the unit system.
import { useMemo } from 'react'
import { useLanguage } from '../kit/useLanguage'
import { measurement_text, number_locale, type UnitSystem } from '../../engine/core/units'
import { useUnitSystem } from '../kit/measurements'
import type { Formats } from './figures'

/** `system` overrides the unit system the screen provides. */
export function useFormats(system?: UnitSystem): Formats {
  const language = useLanguage()
  const shown = useUnitSystem(system)
  return useMemo(
    () => ({ tr: (text: string, params?: Record<string, string | number>) => measurement_text(text, params, shown), locale: number_locale(language), system: shown }),
    [language, shown],
  )
}
