import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../../tests/planner/fixtures'
import { i18n } from '../../../engine/i18n'
import {
  chosen_row,
  coordinate_refusal,
  editor_inventory,
  editor_key_action,
  grid_step_cm,
  NO_COORDINATE,
  nudge_patch,
  rotate_patch,
  step_zoom,
  submits_field,
  wall_distances,
  type KeyContext,
  type KeyPress,
} from './editorRules'
import { editor_texts, type EditorTextState } from './editorTexts'

const press = (key: string, more: Partial<KeyPress> = {}): KeyPress => ({ key, code: '', ctrlKey: false, metaKey: false, altKey: false, target: 'other', ...more })
const orbitMove: KeyContext = { mode: 'move', firstPerson: false, hasDraft: true, pointerLocked: false, aimed: false }

describe('editor keys', () => {
  it.each([
    { name: 'left arrow moves toward the closed end', p: press('ArrowLeft'), ctx: orbitMove, want: { kind: 'nudge', axis: 'x', sign: -1 } },
    { name: 'up arrow moves toward smaller y', p: press('ArrowUp'), ctx: orbitMove, want: { kind: 'nudge', axis: 'y', sign: -1 } },
    { name: 'Page Up raises', p: press('PageUp'), ctx: orbitMove, want: { kind: 'nudge', axis: 'z', sign: 1 } },
    { name: 'arrows are left to the first-person view', p: press('ArrowUp'), ctx: { ...orbitMove, firstPerson: true }, want: null },
    { name: 'R rotates whatever the layout (by key code)', p: press('к', { code: 'KeyR' }), ctx: orbitMove, want: { kind: 'rotate' } },
    { name: 'keys in a field are ignored', p: press('ArrowLeft', { target: 'field' }), ctx: orbitMove, want: null },
    { name: 'keys with Ctrl are ignored', p: press('r', { ctrlKey: true }), ctx: orbitMove, want: null },
    { name: 'keys with Cmd are ignored', p: press('Delete', { metaKey: true }), ctx: orbitMove, want: null },
    { name: 'keys with Alt are ignored', p: press('Enter', { altKey: true }), ctx: orbitMove, want: null },
    { name: 'Escape with a draft cancels it', p: press('Escape'), ctx: orbitMove, want: { kind: 'cancel' } },
    { name: 'Escape without a draft closes', p: press('Escape'), ctx: { ...orbitMove, hasDraft: false }, want: { kind: 'close' } },
    { name: 'Escape in first person returns to the perspective view', p: press('Escape'), ctx: { ...orbitMove, firstPerson: true }, want: { kind: 'leaveFirstPerson' } },
    { name: 'Escape with the pointer locked is left to the view', p: press('Escape'), ctx: { ...orbitMove, firstPerson: true, pointerLocked: true }, want: null },
    { name: 'Enter applies', p: press('Enter'), ctx: orbitMove, want: { kind: 'apply' } },
    { name: 'Enter on a button is left to the button', p: press('Enter', { target: 'button' }), ctx: orbitMove, want: null },
    { name: 'Enter in first person while adding places at the crosshair', p: press('Enter'), ctx: { ...orbitMove, mode: 'add' as const, firstPerson: true, aimed: true }, want: { kind: 'placeAtCrosshair' } },
    { name: 'Enter in first person while adding without a target does nothing', p: press('Enter'), ctx: { ...orbitMove, mode: 'add' as const, firstPerson: true }, want: { kind: 'none' } },
    { name: 'Delete removes in move mode', p: press('Delete'), ctx: orbitMove, want: { kind: 'remove' } },
    { name: 'Delete does nothing in add mode', p: press('Delete'), ctx: { ...orbitMove, mode: 'add' as const }, want: null },
  ])('$name', ({ p, ctx, want }) => expect(editor_key_action(p, ctx)).toEqual(want))
})

describe('editor panel rules', () => {
  it('counts the units left to place per row and keeps a pick only while it has units', () => {
    const a = row('a', { quantity: 2 })
    const b = row('b', { quantity: 1 })
    const p = project([a, b])
    const inventory = editor_inventory(p, planOf(p, [at(a, 1, 0, 0, 0, 1), at(a, 2, 100, 0, 0, 2)]))
    expect(inventory.map((e) => e.remaining)).toEqual([0, 1])
    expect(chosen_row(inventory, 'a')).toBe('b')
    expect(chosen_row(inventory, 'gone')).toBe('b')
    expect(chosen_row(inventory.map((e) => ({ ...e, remaining: 0 })), null)).toBeNull()
  })

  it('measures wall distances, negative when the unit sticks out', () => {
    expect(wall_distances({ x: 10, y: 200, z: 0, length: 100, width: 50, height: 40 }, body())).toEqual({ back: 10, front: 490, left: 200, right: -10, floor: 0, ceiling: 200 })
  })

  it('rotates through the orientation list and wraps to the first', () => {
    const a = row('a', { upright: false, rotation: 'horizontal' })
    const first = { length: 100, width: 50, height: 40 }
    const second = rotate_patch(a, first)
    expect(second).toEqual({ length: 50, width: 100, height: 40 })
    expect(rotate_patch(a, { ...first, ...second } as typeof first)).toEqual(first)
    expect(rotate_patch(a, { length: 1, width: 2, height: 3 })).toEqual(first)
  })

  it('nudges by one step rounded to 3 decimals without snapping', () => {
    expect(nudge_patch({ x: 0.1234, y: 0, z: 0 }, 'x', 1, 5)).toEqual({ x: 5.123 })
    expect(nudge_patch({ x: 0, y: 0, z: 3 }, 'z', -1, 5)).toEqual({ z: -2 })
  })

  it.each([
    { zoom: 1, direction: 1 as const, want: 1.2 },
    { zoom: 2.9, direction: 1 as const, want: 3 },
    { zoom: 3, direction: 1 as const, want: 3 },
    { zoom: 0.6, direction: -1 as const, want: 0.5 },
    { zoom: 0.5, direction: -1 as const, want: 0.5 },
  ])('zoom $zoom by $direction gives $want', ({ zoom, direction, want }) => expect(step_zoom(zoom, direction)).toBe(want))
})

describe('grid steps and typed coordinates', () => {
  it.each([
    { step: 10, system: 'metric' as const, want: 10 },
    { step: 1, system: 'imperial' as const, want: 2.54 },
    { step: 10, system: 'imperial' as const, want: 25.4 },
    { step: 50, system: 'imperial' as const, want: 127 },
  ])('a step of $step in the $system system is $want cm', ({ step, system, want }) => expect(grid_step_cm(step, system)).toBeCloseTo(want, 12))

  it.each([
    { name: 'Enter applies', press: { key: 'Enter' }, want: true },
    { name: 'Shift+Enter does not', press: { key: 'Enter', shiftKey: true }, want: false },
    { name: 'Ctrl+Enter does not', press: { key: 'Enter', ctrlKey: true }, want: false },
    { name: 'Enter that ends an input method composition does not', press: { key: 'Enter', nativeEvent: { isComposing: true } }, want: false },
    { name: 'another key does not', press: { key: 'Tab' }, want: false },
  ])('$name', ({ press, want }) => expect(submits_field({ ctrlKey: false, metaKey: false, altKey: false, ...press })).toBe(want))

  it.each([
    { name: 'three typed coordinates place', position: { x: 0, y: 40, z: 0 }, want: null },
    { name: 'no draft says nothing', position: null, want: null },
    { name: 'an emptied X is named', position: { x: NO_COORDINATE, y: 40, z: 0 }, want: 'Enter the X coordinate: the field is empty or not a number.' },
    { name: 'an unreadable Z is named', position: { x: 0, y: 40, z: NO_COORDINATE }, want: 'Enter the Z coordinate: the field is empty or not a number.' },
    { name: 'of two empty fields the first is named', position: { x: 0, y: NO_COORDINATE, z: NO_COORDINATE }, want: 'Enter the Y coordinate: the field is empty or not a number.' },
  ])('$name', async ({ position, want }) => {
    await i18n.set_language('en', false, false)
    expect(coordinate_refusal(position)).toBe(want)
  })

  it('names the empty field on the check line before the check of the position shown, also while the keys are typed', async () => {
    await i18n.set_language('en', false, false)
    const draft = at(row('a'), 1, 0, 0, 0, 1)
    const state: EditorTextState = {
      mode: 'add',
      preview: { placement: draft, result: null, error: 'Недопустимое положение', valid: false, changed: true },
      pending: false,
      draft,
      fields: { x: NO_COORDINATE, y: 0, z: 0 },
      locked: false,
      disabled: false,
      firstPerson: false,
      aimed: false,
      dragging: false,
      tool: 'move',
    }
    for (const pending of [false, true]) expect(editor_texts({ ...state, pending }).stateLine).toBe('Enter the X coordinate: the field is empty or not a number.')
    expect(editor_texts({ ...state, fields: { x: 0, y: 0, z: 0 }, pending: true }).stateLine).toBe('Choose a new position in the scene or enter coordinates.')
  })
})
