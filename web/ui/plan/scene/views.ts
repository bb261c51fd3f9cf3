// The orbit views: where the camera stands for each view and the zoom that fits the container.

import type { Equipment, ViewKind } from '../../../engine/core/model'

export type OrbitView = Exclude<ViewKind, 'firstPerson'>
export type Vec3Tuple = [number, number, number]

export const MIN_CAMERA_ZOOM = 2
export const MAX_CAMERA_ZOOM = 2500
/** The camera never goes below the floor. */
export const MAX_POLAR_ANGLE = Math.PI / 2 - 0.015

const BASE_POSITIONS: Record<OrbitView, Vec3Tuple> = {
  perspective: [12, 9, 12],
  top: [0, 20, 0.001],
  side: [0, 2, 20],
  door: [20, 2, 0],
}

/** The view an orbit camera shows; the first-person view is driven elsewhere and orbits like the oblique view here. */
export function orbit_view(view: ViewKind): OrbitView {
  return view === 'firstPerson' ? 'perspective' : view
}

type Size = Pick<Equipment, 'length' | 'width' | 'height'>

/** Camera position and target in scene metres, raised with the body's height. */
export function camera_pose(view: OrbitView, body: Size): { position: Vec3Tuple; target: Vec3Tuple } {
  const [x, y, z] = BASE_POSITIONS[view]
  const lift = body.height / 200 - 0.9
  return { position: [x, y + lift, z], target: [0, body.height / 200, 0] }
}

/** The width and height (metres) of what a view has to show. */
export function view_frame(view: OrbitView, body: Size): { width: number; height: number } {
  const l = body.length / 100
  const w = body.width / 100
  const h = body.height / 100
  switch (view) {
    case 'top':
      return { width: l, height: w }
    case 'side':
      return { width: l, height: h + 0.08 * w }
    case 'door':
      return { width: w, height: h + 0.08 * l }
    case 'perspective':
      return { width: (l + w) / Math.SQRT2, height: (l + w) * 0.33 + 0.89 * h }
  }
}

/** Pixels per metre of the orthographic camera that fit the container into the view, times the user's factor. */
export function fit_zoom(view: OrbitView, body: Size, viewWidth: number, viewHeight: number, factor: number): number {
  const frame = view_frame(view, body)
  return Math.min(viewWidth / (frame.width * 1.2 + 0.6), viewHeight / (frame.height * 1.25 + 0.6)) * factor
}
