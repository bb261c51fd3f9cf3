// The first-person walker and the editor's pointing rules, as plain data: the start pose, looking,
// walking with margins and per-axis collision against the cargo, the movement keys, and where a
// unit lands when the pointer or the crosshair hits the floor or another unit. No three.js here.

import { snap_to_grid } from '../../../engine/core/editor'
import type { Equipment, Placement } from '../../../engine/core/model'

/** Scene metres (the floor centred on the origin, y up, the door end at +length / 200) and radians. */
export interface FirstPersonPose {
  x: number
  y: number
  z: number
  yaw: number
  pitch: number
}

export type MoveAction = 'forward' | 'backward' | 'left' | 'right' | 'up' | 'down'

/** What the on-screen controls and the scene ask of the first-person view: stop everything, back to the door,
 *  look (lock or release the pointer), place at the crosshair, or start or end one movement. */
export type FirstPersonCommand = { action: 'stop' | 'reset' | 'look' | 'place' } | { action: MoveAction; active: boolean }

export interface MoveInput {
  forward: -1 | 0 | 1
  right: -1 | 0 | 1
  up: -1 | 0 | 1
}

type Size = Pick<Equipment, 'length' | 'width' | 'height'>
type Box = Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height'>

/** How far the eye keeps from walls and cargo, metres. */
export const FIRST_PERSON_MARGIN = 0.12
/** A slow frame must not carry the walker through a wall. */
export const MAX_FRAME_SECONDS = 0.05
const WALK_SPEED = 1.8
const FAST_SPEED = 4
const LOOK_RADIANS_PER_PIXEL = 0.0025
const PITCH_LIMIT = Math.PI / 2 - 0.06
/** The walker may step this far out of the door, metres. */
const OUTSIDE_DOOR = 2

/** Movement by physical key code, so the keyboard layout does not matter. */
export const MOVE_KEYS: Readonly<Record<string, MoveAction>> = {
  KeyW: 'forward',
  ArrowUp: 'forward',
  KeyS: 'backward',
  ArrowDown: 'backward',
  KeyA: 'left',
  ArrowLeft: 'left',
  KeyD: 'right',
  ArrowRight: 'right',
  KeyE: 'up',
  KeyQ: 'down',
}

/** 0.75 m in front of the door at eye height, facing the closed end and looking a little down. */
export function first_person_start_pose(body: Size): FirstPersonPose {
  return { x: body.length / 200 + 0.75, y: Math.min(1.6, Math.max(0.2, body.height / 100 - 0.15)), z: 0, yaw: Math.PI / 2, pitch: -0.28 }
}

export function first_person_look(pose: FirstPersonPose, dx: number, dy: number): FirstPersonPose {
  const pitch = Math.max(-PITCH_LIMIT, Math.min(PITCH_LIMIT, pose.pitch - dy * LOOK_RADIANS_PER_PIXEL))
  return { ...pose, yaw: pose.yaw - dx * LOOK_RADIANS_PER_PIXEL, pitch }
}

/** The held actions as one input: each axis −1, 0 or 1. */
export function move_input(active: Iterable<MoveAction>): MoveInput {
  const held = new Set(active)
  const axis = (plus: MoveAction, minus: MoveAction) => ((held.has(plus) ? 1 : 0) - (held.has(minus) ? 1 : 0)) as -1 | 0 | 1
  return { forward: axis('forward', 'backward'), right: axis('right', 'left'), up: axis('up', 'down') }
}

interface Bounds {
  min: [number, number, number]
  max: [number, number, number]
}

/** A placement in scene metres, grown by the margin on every side. */
function grownBox(p: Box, body: Size, m: number): Bounds {
  const x0 = p.x / 100 - body.length / 200
  const z0 = p.y / 100 - body.width / 200
  const y0 = p.z / 100
  return {
    min: [x0 - m, y0 - m, z0 - m],
    max: [x0 + p.length / 100 + m, y0 + p.height / 100 + m, z0 + p.width / 100 + m],
  }
}

function inside(b: Bounds, x: number, y: number, z: number): boolean {
  return x > b.min[0] && x < b.max[0] && y > b.min[1] && y < b.max[1] && z > b.min[2] && z < b.max[2]
}

/**
 * One frame of walking. The axes are tried one after another (x, y, z), each clamped to the body and
 * taken only when it leads into no unit, so walking along a unit slides past it on the free axis.
 */
export function first_person_move(pose: FirstPersonPose, input: MoveInput, seconds: number, fast: boolean, body: Size, placements: readonly Box[]): FirstPersonPose {
  const step = Math.min(seconds, MAX_FRAME_SECONDS) * (fast ? FAST_SPEED : WALK_SPEED)
  let forward: number = input.forward
  let right: number = input.right
  const length = Math.hypot(forward, right)
  if (length > 1) {
    forward /= length
    right /= length
  }
  const sin = Math.sin(pose.yaw)
  const cos = Math.cos(pose.yaw)
  const delta = [(-sin * forward + cos * right) * step, input.up * step, (-cos * forward - sin * right) * step]

  const m = FIRST_PERSON_MARGIN
  const L = body.length / 100
  const W = body.width / 100
  const H = body.height / 100
  const floorEye = Math.min(0.2, H / 3)
  const limits: [number, number][] = [
    [-L / 2 + Math.min(m, L / 4), L / 2 + OUTSIDE_DOOR],
    [floorEye, Math.max(floorEye, H - m)],
    [-W / 2 + Math.min(m, W / 4), W / 2 - Math.min(m, W / 4)],
  ]
  const point: [number, number, number] = [pose.x, pose.y, pose.z]
  // A unit the eye already stands in (placed around the walker) must not trap it.
  const boxes = placements.map((p) => grownBox(p, body, m)).filter((b) => !inside(b, ...point))
  for (let axis = 0; axis < 3; axis++) {
    if (delta[axis] === 0) continue
    const [lo, hi] = limits[axis]!
    const next: [number, number, number] = [...point]
    next[axis] = Math.max(lo, Math.min(hi, point[axis]! + delta[axis]!))
    if (!boxes.some((b) => inside(b, ...next))) point[axis] = next[axis]!
  }
  return { ...pose, x: point[0], y: point[1], z: point[2] }
}

/** A scene point or direction. */
export interface Vec3Like {
  x: number
  y: number
  z: number
}

export interface HitRequest {
  body: Pick<Equipment, 'length' | 'width' | 'gap'>
  draft: Pick<Placement, 'length' | 'width' | 'height'>
  /** The hit point in scene metres. */
  point: Vec3Like
  /** The face normal in scene space, when the hit has one. */
  normal: Vec3Like | null
  step: number
  /** The unit hit, or null for the floor. */
  support: Box | null
  /** Placing a new unit (else moving one with the surface tool). */
  placing: boolean
  /** The project's wall clearance, cm (0 without one). */
  wall?: number
}

/** The value held within lo..hi; left alone when the range is empty (the unit is wider than the room it has). */
function within(value: number, lo: number, hi: number): number {
  return hi < lo ? value : Math.min(hi, Math.max(lo, value))
}

/**
 * Where a draft lands for a hit on the floor or a unit, in centimetres; null when that face takes none.
 * The draft is centred under the pointer on the grid, but held inside the walls, and on a top face on the
 * unit below where it fits there: pointing near a wall or an edge never proposes a unit that hangs over it.
 */
export function placement_from_hit({ body, draft, point, normal, step, support, placing, wall = 0 }: HitRequest): { x: number; y: number; z: number } | null {
  const inX = (x: number) => within(x, wall, body.length - wall - draft.length)
  const inY = (y: number) => within(y, wall, body.width - wall - draft.width)
  const base = {
    x: inX(snap_to_grid((point.x + body.length / 200) * 100 - draft.length / 2, step)),
    y: inY(snap_to_grid((point.z + body.width / 200) * 100 - draft.width / 2, step)),
    z: support ? support.z + support.height : 0,
  }
  if (!support) return base
  if (!normal) return null
  const ax = Math.abs(normal.x)
  const ay = Math.abs(normal.y)
  const az = Math.abs(normal.z)
  const onTop = { ...base, x: inX(within(base.x, support.x, support.x + support.length - draft.length)), y: inY(within(base.y, support.y, support.y + support.width - draft.width)) }
  if (!placing) return normal.y > 0.98 ? onTop : null
  const gap = body.gap
  if (ax > ay && ax >= az) {
    return { ...base, x: normal.x > 0 ? support.x + support.length + gap : support.x - draft.length - gap, z: support.z }
  }
  if (az > ay) {
    return { ...base, y: normal.z > 0 ? support.y + support.width + gap : support.y - draft.width - gap, z: support.z }
  }
  if (normal.y < 0) return { ...base, z: support.z - draft.height }
  return onTop
}

/** The orbit views a unit can be dragged in. */
export type DragView = 'perspective' | 'top' | 'side' | 'door'

/**
 * The dragged unit's position for a pointer offset `d` (scene metres) from where the drag began: the
 * side view moves along the length and up, the door view across and up, every other view along the
 * floor; each moved coordinate is snapped to the grid.
 */
export function drag_position(view: DragView, start: { x: number; y: number; z: number }, d: Vec3Like, step: number): { x: number; y: number; z: number } {
  const upright = view === 'side' || view === 'door'
  return {
    x: view === 'door' ? start.x : snap_to_grid(start.x + 100 * d.x, step),
    y: view === 'side' ? start.y : snap_to_grid(start.y + 100 * d.z, step),
    z: upright ? snap_to_grid(start.z + 100 * d.y, step) : start.z,
  }
}
