// What lies under and around the ghost of the edited unit, in plan centimetres of its container: the
// footprint on the floor, its three dimension lines just off the unit, and, with measurements on, the gap
// lines from its centre to the walls, the door, the ceiling and the floor, labelled where the gap is wide.
import { msg } from '../../../engine/i18n/messages'
import type { Equipment, Placement } from '../../../engine/core/model'

/** The dimension lines stand this far off the unit (cm). */
export const DIMENSION_OFFSET_CM = 12
/** Gaps up to this width (cm) are drawn without a label. */
export const GAP_LABEL_MIN_CM = 10

export type Point = readonly [x: number, y: number, z: number]

export interface MeasureLine {
  from: Point
  to: Point
  /** A source text with {p0} for the length in centimetres, or null for a line without a label. */
  label: string | null
  value: number
}

export interface GhostMeasures {
  footprint: { x: number; y: number; length: number; width: number }
  dimensions: MeasureLine[]
  gaps: MeasureLine[]
}

export const MEASURE_TEXTS = Object.freeze({
  length: msg('Длина · {p0} см'),
  width: msg('Ширина · {p0} см'),
  height: msg('Высота · {p0} см'),
  closedEnd: msg('До глухого торца · {p0} см'),
  door: msg('До двери · {p0} см'),
  wall: msg('До стенки · {p0} см'),
  ceiling: msg('До потолка · {p0} см'),
  floor: msg('Над полом · {p0} см'),
})

type Box = Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height'>

export function ghost_measures(draft: Box, body: Pick<Equipment, 'length' | 'width' | 'height'>, gaps: boolean): GhostMeasures {
  const { x, y, z, length: l, width: w, height: h } = draft
  const o = DIMENSION_OFFSET_CM
  const dimensions: MeasureLine[] = [
    { from: [x, y - o, z], to: [x + l, y - o, z], label: MEASURE_TEXTS.length, value: l },
    { from: [x - o, y, z], to: [x - o, y + w, z], label: MEASURE_TEXTS.width, value: w },
    { from: [x - o, y - o, z], to: [x - o, y - o, z + h], label: MEASURE_TEXTS.height, value: h },
  ]
  const result: GhostMeasures = { footprint: { x, y, length: l, width: w }, dimensions, gaps: [] }
  if (!gaps) return result
  const cx = x + l / 2
  const cy = y + w / 2
  const cz = z + h / 2
  const gap = (from: Point, to: Point, text: string, value: number): MeasureLine => ({ from, to, label: value > GAP_LABEL_MIN_CM ? text : null, value })
  result.gaps.push(
    gap([0, cy, cz], [x, cy, cz], MEASURE_TEXTS.closedEnd, x),
    gap([x + l, cy, cz], [body.length, cy, cz], MEASURE_TEXTS.door, body.length - x - l),
    gap([cx, 0, cz], [cx, y, cz], MEASURE_TEXTS.wall, y),
    gap([cx, y + w, cz], [cx, body.width, cz], MEASURE_TEXTS.wall, body.width - y - w),
    gap([cx, cy, z + h], [cx, cy, body.height], MEASURE_TEXTS.ceiling, body.height - z - h),
  )
  if (z > 0.001) result.gaps.push(gap([cx, cy, 0], [cx, cy, z], MEASURE_TEXTS.floor, z))
  return result
}
