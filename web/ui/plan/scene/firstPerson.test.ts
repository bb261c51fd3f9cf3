import { describe, expect, it } from 'vitest'
import { body } from '../../../tests/planner/fixtures'
import { drag_position, first_person_look, first_person_move, first_person_start_pose, move_input, placement_from_hit, type FirstPersonPose } from './firstPerson'

const van = body({ length: 600, width: 240, height: 239 })
/** Walks for many short frames with the given input. */
function walk(pose: FirstPersonPose, input: Parameters<typeof first_person_move>[1], seconds: number, placements: Parameters<typeof first_person_move>[5] = []) {
  let p = pose
  for (let t = 0; t < seconds; t += 0.02) p = first_person_move(p, input, 0.02, false, van, placements)
  return p
}

describe('first-person pose', () => {
  it.each([
    { name: 'a 239 cm body starts the eye at 1.6 m', height: 239, eye: 1.6 },
    { name: 'a 120 cm body starts the eye at 1.05 m', height: 120, eye: 1.05 },
    { name: 'a 30 cm body keeps the eye at 0.2 m', height: 30, eye: 0.2 },
  ])('$name', ({ height, eye }) => {
    const pose = first_person_start_pose(body({ length: 600, height }))
    expect(pose.y).toBeCloseTo(eye, 9)
    expect(pose).toMatchObject({ x: 3.75, z: 0, yaw: Math.PI / 2, pitch: -0.28 })
  })

  it('looks by 0.0025 rad per pixel and never past the vertical', () => {
    const pose = first_person_start_pose(van)
    expect(first_person_look(pose, 100, 0).yaw).toBeCloseTo(Math.PI / 2 - 0.25, 9)
    expect(first_person_look(pose, 0, -10_000).pitch).toBeCloseTo(Math.PI / 2 - 0.06, 9)
    expect(first_person_look(pose, 0, 10_000).pitch).toBeCloseTo(-(Math.PI / 2 - 0.06), 9)
  })
})

describe('first-person walking', () => {
  const start = first_person_start_pose(van)

  it('walks toward the closed end at 1.8 m/s, a slow frame counting 0.05 s', () => {
    expect(first_person_move(start, move_input(['forward']), 0.5, false, van, []).x).toBeCloseTo(3.75 - 0.09, 9)
    expect(first_person_move(start, move_input(['forward']), 0.5, true, van, []).x).toBeCloseTo(3.75 - 0.2, 9)
  })

  it('moves W and D together at the speed of W alone', () => {
    const both = first_person_move(start, move_input(['forward', 'right']), 0.05, false, van, [])
    expect(Math.hypot(both.x - start.x, both.z - start.z)).toBeCloseTo(0.09, 9)
  })

  it('stops 0.12 m before the closed end and at most 2 m outside the door', () => {
    expect(walk(start, move_input(['forward']), 10).x).toBeCloseTo(-3 + 0.12, 9)
    expect(walk(start, move_input(['backward']), 10).x).toBeCloseTo(3 + 2, 9)
  })

  it('stops 0.12 m before a unit and slides past it on the free axis', () => {
    // A box at the closed end across the middle, lower than the eye is no obstacle; this one is 2 m high.
    const block = { x: 0, y: 70, z: 0, length: 100, width: 100, height: 200 }
    const blocked = walk(start, move_input(['forward']), 10, [block])
    // Within one frame's step (0.036 m) of the margin, never inside it.
    expect(blocked.x).toBeGreaterThanOrEqual(-3 + 1 + 0.12)
    expect(blocked.x).toBeLessThan(-3 + 1 + 0.12 + 0.036)
    const diagonal = walk({ ...start, z: 0.1 }, { forward: 1, right: 1, up: 0 }, 10, [block])
    expect(diagonal.x).toBeLessThan(-3 + 1)
  })

  it('is not trapped by a unit it already stands in', () => {
    const around = { x: 200, y: 0, z: 0, length: 200, width: 240, height: 239 }
    const inside = { ...start, x: 0 }
    expect(first_person_move(inside, move_input(['forward']), 0.05, false, van, [around]).x).toBeLessThan(0)
  })

  it('holds the eye between the floor band and the ceiling margin', () => {
    expect(walk(start, move_input(['up']), 10).y).toBeCloseTo(2.39 - 0.12, 9)
    expect(walk(start, move_input(['down']), 10).y).toBeCloseTo(0.2, 9)
  })
})

describe('placement_from_hit', () => {
  const gapped = { length: 600, width: 240, gap: 2 }
  const draft = { length: 100, width: 50, height: 40 }
  const support = { x: 100, y: 0, z: 0, length: 100, width: 50, height: 40 }
  const point = { x: -1.5, y: 0.4, z: -0.95 }
  it.each([
    { name: 'the floor gives the snapped base', support: null, normal: null, placing: true, want: { x: 100, y: 0, z: 0 } },
    { name: 'the top face stacks on the unit', support, normal: { x: 0, y: 1, z: 0 }, placing: true, want: { x: 100, y: 0, z: 40 } },
    { name: 'the door-side face puts the unit one gap beyond it', support, normal: { x: 1, y: 0, z: 0 }, placing: true, want: { x: 202, y: 0, z: 0 } },
    { name: 'the closed-end face puts it one gap before it', support, normal: { x: -1, y: 0, z: 0 }, placing: true, want: { x: -2, y: 0, z: 0 } },
    { name: 'a side face puts it beside the unit', support, normal: { x: 0, y: 0, z: 1 }, placing: true, want: { x: 100, y: 52, z: 0 } },
    { name: 'the underside puts it below', support: { ...support, z: 40 }, normal: { x: 0, y: -1, z: 0 }, placing: true, want: { x: 100, y: 0, z: 0 } },
    { name: 'a unit hit without a normal gives none', support, normal: null, placing: true, want: null },
    { name: 'the surface tool takes the top face', support, normal: { x: 0, y: 1, z: 0 }, placing: false, want: { x: 100, y: 0, z: 40 } },
    { name: 'the surface tool refuses a side face', support, normal: { x: 1, y: 0, z: 0 }, placing: false, want: null },
  ])('$name', ({ support: s, normal, placing, want }) => {
    expect(placement_from_hit({ body: gapped, draft, point, normal, step: 10, support: s, placing })).toEqual(want)
  })

  // A 100 × 50 unit against the side wall (y 0 to 50) and the closed end; the pointer 10 cm from the wall,
  // where a draft centred under it would hang 15 cm over the wall.
  const walled = { x: 0, y: 0, z: 0, length: 100, width: 50, height: 40 }
  const nearWall = { x: -2.5, y: 0.4, z: -1.1 }
  it.each([
    { name: 'the top face keeps the draft on the unit below', support: walled, normal: { x: 0, y: 1, z: 0 }, placing: true, wall: 0, want: { x: 0, y: 0, z: 40 } },
    { name: 'the surface tool keeps it on the unit below too', support: walled, normal: { x: 0, y: 1, z: 0 }, placing: false, wall: 0, want: { x: 0, y: 0, z: 40 } },
    { name: 'a draft longer than the unit below stays inside the walls', support: { ...walled, length: 60 }, normal: { x: 0, y: 1, z: 0 }, placing: true, wall: 0, want: { x: 0, y: 0, z: 40 } },
    { name: 'the floor by the wall keeps the draft inside the wall clearance', support: null, normal: null, placing: true, wall: 2, want: { x: 2, y: 2, z: 0 } },
    { name: 'a side face keeps the other axis inside the walls', support: walled, normal: { x: 0, y: 0, z: 1 }, placing: true, wall: 0, want: { x: 0, y: 52, z: 0 } },
  ])('$name', ({ support: s, normal, placing, wall, want }) => {
    expect(placement_from_hit({ body: gapped, draft, point: nearWall, normal, step: 10, support: s, placing, wall })).toEqual(want)
  })
})

describe('drag_position', () => {
  const start = { x: 100, y: 50, z: 40 }
  const d = { x: 0.234, y: 0.31, z: -0.12 }
  it.each([
    { view: 'top' as const, want: { x: 120, y: 40, z: 40 } },
    { view: 'perspective' as const, want: { x: 120, y: 40, z: 40 } },
    { view: 'side' as const, want: { x: 120, y: 50, z: 70 } },
    { view: 'door' as const, want: { x: 100, y: 40, z: 70 } },
  ])('in the $view view moves only its own axes, snapped to the step', ({ view, want }) => {
    expect(drag_position(view, start, d, 10)).toEqual(want)
  })
})
