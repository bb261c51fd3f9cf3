// The interface language's translator and number locale, with the project's unit system, for the checks views.
import { measurement_text, type UnitSystem } from '../../engine/core/units'
import { useLanguage } from '../kit/useLanguage'
import { useUnitSystem } from '../kit/measurements'
import type { Formats } from './view'

/** `system` overrides the unit system the screen provides. */
export function useFormats(system?: UnitSystem): Formats {
  const locale = useLanguage()
  const shown = useUnitSystem(system)
  return { tr: (text, params) => measurement_text(text, params, shown), locale, system: shown }
}
