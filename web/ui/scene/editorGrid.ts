// The editor's grid on the container floor: one line every grid step (widened so the floor never holds
// much more than 500 lines), lines on whole metres drawn stronger. Plain data; Stage draws it.

export interface GridLines {
  /** cm between lines. */
  spacing: number
  /** Positions in cm from the closed end of lines across the floor, and from the side wall of lines along it. */
  across: { at: number; major: boolean }[]
  along: { at: number; major: boolean }[]
}

const MAX_LINES = 500
const FALLBACK_STEP = 10

function linesUpTo(size: number, spacing: number) {
  const out: { at: number; major: boolean }[] = []
  for (let i = 0; i * spacing <= size + 1e-9; i++) {
    const at = Math.round(i * spacing * 1e6) / 1e6
    out.push({ at, major: Math.abs(at / 100 - Math.round(at / 100)) < 1e-9 })
  }
  return out
}

export function editor_grid(body: { length: number; width: number }, step: number): GridLines {
  const s = Number.isFinite(step) && step > 0 ? step : FALLBACK_STEP
  const spacing = s * Math.max(1, Math.ceil((body.length / s + body.width / s) / MAX_LINES))
  return { spacing, across: linesUpTo(body.length, spacing), along: linesUpTo(body.width, spacing) }
}
