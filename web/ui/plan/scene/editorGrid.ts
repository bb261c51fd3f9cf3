// The editor's grid on the container floor: one line every grid step (widened so the floor never holds
// much more than 500 lines), lines on whole metres (whole feet in imperial units) drawn stronger. Plain
// data; Stage draws it.

import type { UnitSystem } from '../../../engine/core/units'

export interface GridLines {
  /** cm between lines. */
  spacing: number
  /** Positions in cm from the closed end of lines across the floor, and from the side wall of lines along it. */
  across: { at: number; major: boolean }[]
  along: { at: number; major: boolean }[]
}

const MAX_LINES = 500
const FALLBACK_STEP = 10
/** cm between major lines: a metre, or a foot where steps count in inches (no inch step lands on a metre). */
const MAJOR_CM: Readonly<Record<UnitSystem, number>> = { metric: 100, imperial: 30.48 }

function linesUpTo(size: number, spacing: number, major: number) {
  const out: { at: number; major: boolean }[] = []
  for (let i = 0; i * spacing <= size + 1e-9; i++) {
    const at = Math.round(i * spacing * 1e6) / 1e6
    out.push({ at, major: Math.abs(at / major - Math.round(at / major)) < 1e-6 })
  }
  return out
}

export function editor_grid(body: { length: number; width: number }, step: number, system: UnitSystem = 'metric'): GridLines {
  const s = Number.isFinite(step) && step > 0 ? step : FALLBACK_STEP
  const spacing = s * Math.max(1, Math.ceil((body.length / s + body.width / s) / MAX_LINES))
  const major = MAJOR_CM[system]
  return { spacing, across: linesUpTo(body.length, spacing, major), along: linesUpTo(body.width, spacing, major) }
}
