// The colour symbol of a cargo row: round for a cylinder.
import type { CargoRow } from '../../engine/core/model'

export function RowSymbol({ row }: { row: Pick<CargoRow, 'shape' | 'color'> }) {
  return <span className={`cargo-symbol${row.shape === 'cylinder' ? ' cargo-symbol--round' : ''}`} style={{ ['--swatch' as string]: row.color }} aria-hidden />
}
