import { describe, expect, it } from 'vitest'
import type { Plan } from '../../../engine/core/model'
import { drafts, NO_DRAFTS, type AddDraft, type DraftAction, type Drafts } from './draftState'

// The draft being placed, and the fields showing it as its commit begins.
const placing: AddDraft = { rowId: 'box', container: 0, patch: { x: 10, y: 50, z: 0 } }
const shown = { x: 10, y: 50, z: 0 }
const committing: Drafts = drafts(drafts(NO_DRAFTS, { kind: 'add', draft: placing }), { kind: 'hold', shown })
const run = (from: Drafts, actions: DraftAction[]) => actions.reduce(drafts, from)
const placed = (ok = true): DraftAction => ({ kind: 'placed', ok, draft: placing })
const typedX = (x: number): DraftAction => ({ kind: 'patch', patch: { x }, target: { add: { rowId: 'box', container: 0 } } })

describe('the position fields during a commit', () => {
  it.each([
    { name: 'an untouched field is filled by the next draft', actions: [placed()], add: null },
    { name: 'a field entered during the commit keeps what it showed', actions: [{ kind: 'touch', axis: 'x' }, placed()], add: { x: 10 } },
    { name: 'a field entered, emptied and typed into keeps the typed number', actions: [{ kind: 'touch', axis: 'x' }, typedX(0), typedX(120), placed()], add: { x: 120 } },
    { name: 'entering a field typed into already keeps the typed number', actions: [typedX(7), { kind: 'touch', axis: 'x' }, placed()], add: { x: 7 } },
    { name: 'each field entered keeps its own', actions: [{ kind: 'touch', axis: 'x' }, typedX(120), { kind: 'touch', axis: 'y' }, placed()], add: { x: 120, y: 50 } },
    {
      name: 'a refused commit keeps its draft with what was typed over it',
      actions: [{ kind: 'touch', axis: 'y' }, typedX(120), placed(false)],
      add: { x: 120, y: 50, z: 0 },
    },
  ] as { name: string; actions: DraftAction[]; add: Record<string, number> | null }[])('$name', ({ actions, add }) => {
    const after = run(committing, actions)
    expect(after.add?.patch ?? null).toEqual(add)
    expect(after.typed).toBeNull()
  })

  it('a held place pressed before the fields were typed on again leaves that typing as the next draft', () => {
    // Enter was pressed at X 10 while a save ran; X 200 was typed before the save ended and the place ran.
    const typedSince = drafts(drafts(NO_DRAFTS, { kind: 'add', draft: { ...placing, patch: { x: 200 } } }), { kind: 'hold', shown: { x: 200, y: 50, z: 0 } })
    const kept = (ok: boolean): DraftAction => ({ kind: 'placed', ok, draft: placing, keep: true })
    expect(run(typedSince, [kept(true)]).add?.patch).toEqual({ x: 200 })
    expect(run(typedSince, [kept(false)]).add?.patch).toEqual({ x: 200 })
    expect(run(typedSince, [{ kind: 'touch', axis: 'y' }, typedX(300), kept(true)]).add?.patch).toEqual({ x: 300, y: 50 })
  })

  it('a field entered while no commit runs leaves the drafts as they are', () => {
    const idle = drafts(NO_DRAFTS, { kind: 'add', draft: placing })
    expect(drafts(idle, { kind: 'touch', axis: 'x' })).toBe(idle)
    const landed = run(committing, [placed()])
    expect(drafts(landed, { kind: 'touch', axis: 'x' })).toBe(landed)
  })

  it('a field entered while a move is committed keeps the moved value for the plan the move made', () => {
    const before = { placements: [] } as unknown as Plan
    const moved = { placements: [] } as unknown as Plan
    const from = run(NO_DRAFTS, [
      { kind: 'patch', patch: { x: 300 }, target: { move: { plan: before, unitId: 'box:1' } } },
      { kind: 'hold', shown: { x: 300, y: 40, z: 0 } },
      { kind: 'touch', axis: 'x' },
      { kind: 'moved', ok: true, plan: moved, unitId: 'box:1' },
    ])
    expect(from.move).toEqual({ plan: moved, unitId: 'box:1', patch: { x: 300 } })
  })
})
