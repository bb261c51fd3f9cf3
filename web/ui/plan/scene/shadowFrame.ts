// The sun's shadow camera fitted to the shown container: just large enough for the body, the floor slab
// and the shadows its cargo throws on the ground, so the 2048² map is spent on the load and not on empty
// ground, and the depth range (and with it the bias) stays small enough that box tops and walls show no
// bands.

/** Where the one shadow-casting light stands; it looks at the scene's origin. */
export const SUN_POSITION: readonly [number, number, number] = [1, 12, 8]
/** The ground plane's height, m. */
export const GROUND_Y = -0.065
/** The floor slab reaches this far beyond the body on every side, m. */
const SLAB_OVERHANG_M = 0.035
const MARGIN_M = 0.25
/** The depth bias, in metres along the light: a ±10 m camera's −0.0005 over its 39.5 m range. */
const DEPTH_BIAS_M = 0.0005 * (40 - 0.5)
/** Pushes the lookup off a lit face along its normal, against stripes on faces the light grazes, m. */
export const SHADOW_NORMAL_BIAS_M = 0.012

export interface ShadowFrame {
  /** The camera's half width and half height, m. */
  half: number
  near: number
  far: number
  /** The depth bias as the light's camera takes it (a share of its depth range). */
  bias: number
}

/** The shadow camera for a body of length × width × height metres centred on the origin, floor at 0. */
export function shadow_frame(length: number, width: number, height: number): ShadowFrame {
  const distance = Math.hypot(...SUN_POSITION)
  const d = SUN_POSITION.map((v) => v / distance) as [number, number, number]
  const x = length / 2 + SLAB_OVERHANG_M
  const z = width / 2 + SLAB_OVERHANG_M
  const points: [number, number, number][] = []
  for (const px of [-x, x])
    for (const pz of [-z, z]) {
      points.push([px, GROUND_Y, pz], [px, height, pz])
      // Where the top corner's shadow falls on the ground.
      const t = (height - GROUND_Y) / d[1]
      points.push([px - t * d[0], GROUND_Y, pz - t * d[2]])
    }
  let half = 0
  let nearest = Infinity
  let farthest = -Infinity
  for (const p of points) {
    const along = p[0] * d[0] + p[1] * d[1] + p[2] * d[2]
    half = Math.max(half, Math.sqrt(Math.max(0, p[0] ** 2 + p[1] ** 2 + p[2] ** 2 - along ** 2)))
    nearest = Math.min(nearest, distance - along)
    farthest = Math.max(farthest, distance - along)
  }
  const near = Math.max(0.1, nearest - MARGIN_M)
  const far = farthest + MARGIN_M
  return { half: half + MARGIN_M, near, far, bias: -DEPTH_BIAS_M / (far - near) }
}
