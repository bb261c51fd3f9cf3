// The project the planner page's rule tables share, and the formats they word it in.
import { fill_placeholders, translate } from '../../engine/i18n'
import { measurement_text } from '../../engine/core/units'
import type { Formats } from '../../ui/kit/measurements'
import { at, planOf, project, row } from './fixtures'

export const en: Formats = { tr: (text, params) => translate('en', text, params), locale: 'en' }
export const ru: Formats = { tr: (text, params) => fill_placeholders(text, params), locale: 'ru' }
export const imperial: Formats = { tr: (text, params) => measurement_text(text, params, 'imperial'), locale: 'en', system: 'imperial' }

// A 600 × 240 × 240 body (34.56 m³) with two rows: 2 boxes of 1 × 0.5 × 0.4 m and one of unknown weight.
export const boxes = row('a', { name: 'Box', quantity: 2, weight: 12.25 })
export const loose = row('b', { name: 'Loose', quantity: 1, weight: null })
export const job = project([boxes, loose])
export const full = planOf(job, [at(boxes, 1, 0, 0, 0, 1), at(boxes, 2, 100, 0, 0, 2), at(loose, 1, 200, 0, 0, 3)])
export const partial = planOf(job, [at(boxes, 1, 0, 0, 0, 1)], [
  { cargoId: 'a', instance: 2, reason: 'x' },
  { cargoId: 'b', instance: 1, reason: 'x' },
])
