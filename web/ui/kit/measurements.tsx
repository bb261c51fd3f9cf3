// The unit system of the screens below the project view, and the formatting helpers
// that follow it and the current language.
import { createContext, useContext, useMemo, type ReactNode } from 'react'
import { type TranslationParams, translate_current } from '../../engine/i18n'
import { activeProjectOf } from './selectors'
import { useLanguage } from './useLanguage'
import { usePlanner } from './usePlanner'
import { format_measure, measurement_text, number_locale, unit_label, type Quantity, type UnitSystem } from '../../engine/core/units'

const UnitSystemContext = createContext<UnitSystem>('metric')

export function UnitSystemProvider({ system, children }: { system: UnitSystem; children: ReactNode }) {
  return <UnitSystemContext.Provider value={system}>{children}</UnitSystemContext.Provider>
}

/** Every figure and field inside follows the active project's unit system. */
export function ProjectUnitSystem({ children }: { children: ReactNode }) {
  const system = usePlanner((s) => activeProjectOf(s).unitSystem ?? 'metric')
  return <UnitSystemProvider system={system}>{children}</UnitSystemProvider>
}

export function useUnitSystem(override?: UnitSystem): UnitSystem {
  const provided = useContext(UnitSystemContext)
  return override ?? provided
}

export interface Measurements {
  readonly system: UnitSystem
  /** A metric value in the system's units, without label, in the language's number format. */
  n(value: number | null | undefined, quantity?: Quantity, digits?: number): string
  /** The unit label of a quantity in the current language. */
  u(quantity?: Quantity): string
  /** A source text in the current language with the system's unit words. */
  text(source: string, params?: TranslationParams): string
}

export function useMeasurements(override?: UnitSystem): Measurements {
  const system = useUnitSystem(override)
  const language = useLanguage()
  return useMemo(
    () => ({
      system,
      n: (value, quantity = 'length', digits = 2) =>
        format_measure(value, quantity, system, {
          maximumFractionDigits: digits,
          locale: number_locale(language),
          withUnit: false,
        }),
      u: (quantity = 'length') => translate_current(unit_label(quantity, system)),
      text: (source, params) => measurement_text(source, params, system),
    }),
    [system, language],
  )
}

/** What the pure view models of the panels take to word and number what they show. */
export interface Formats {
  /** Translates, with the unit words of the project's system. */
  tr: (text: string, params?: Record<string, string | number>) => string
  locale: string
  /** The project's unit system; the figures are stored metric and shown in it (metric when absent). */
  system?: UnitSystem
}

/** The interface language's translator and number locale, with the screen's unit system unless `system` overrides it. */
export function useFormats(system?: UnitSystem): Formats {
  const language = useLanguage()
  const shown = useUnitSystem(system)
  return useMemo(
    () => ({ tr: (text: string, params?: Record<string, string | number>) => measurement_text(text, params, shown), locale: number_locale(language), system: shown }),
    [language, shown],
  )
}
