// The editor's two drafts (one add draft, one move draft) and what the user does in the position fields
// while a commit is on its way, as one state changed in the order things happened.

import type { DraftPatch } from '../../../engine/core/editor'
import type { Placement, Plan } from '../../../engine/core/model'
import type { Axis } from './editorRules'

export interface AddDraft {
  rowId: string
  container: number
  patch: DraftPatch
}
export interface MoveDraft {
  plan: Plan
  unitId: string
  patch: DraftPatch
}

/**
 * The two drafts, and while a commit is on its way (null while none runs) the keys typed meanwhile
 * (`typed`) and the coordinates the fields showed when it began (`shown`). A key typed just as a commit
 * lands goes where the landing left it, never to the draft the landing is about to replace, so the field
 * never shows a value it did not type and its caret stays where it was.
 */
export interface Drafts {
  add: AddDraft | null
  move: MoveDraft | null
  typed: DraftPatch | null
  shown: Pick<Placement, Axis> | null
}

/** What a patch applies to when no commit is on its way: the add draft's row and container, or the move draft's unit. */
export type PatchTarget = { add: Omit<AddDraft, 'patch'> } | { move: Omit<MoveDraft, 'patch'> } | null

export type DraftAction =
  | { kind: 'patch'; patch: DraftPatch; target: PatchTarget }
  /**
   * The user went into a coordinate field (focus, a press, a key). During a commit the field keeps what it
   * shows: the draft that follows the commit fills only the fields nobody touched since it began.
   */
  | { kind: 'touch'; axis: Axis }
  | { kind: 'add'; draft: AddDraft | null }
  | { kind: 'clear' }
  /** The selected unit or the plan changed: a move draft made for others goes. */
  | { kind: 'retarget'; plan: Plan; unitId: string | null }
  /** A commit begins with the fields showing `shown`. */
  | { kind: 'hold'; shown: Pick<Placement, Axis> }
  /**
   * A place committed (ok) or refused: what was typed meanwhile becomes the next add draft. `keep`: the place
   * was pressed earlier and held, and the add draft typed since stays under what was typed meanwhile.
   */
  | { kind: 'placed'; ok: boolean; draft: AddDraft; keep?: boolean }
  /** A move committed (ok, on the plan it made) or refused. */
  | { kind: 'moved'; ok: boolean; plan: Plan; unitId: string }

export const NO_DRAFTS: Drafts = { add: null, move: null, typed: null, shown: null }

export const is_empty = (patch: DraftPatch | null): patch is null => patch === null || Object.keys(patch).length === 0

export function drafts(s: Drafts, a: DraftAction): Drafts {
  switch (a.kind) {
    case 'patch': {
      if (s.typed !== null) return { ...s, typed: { ...s.typed, ...a.patch } }
      if (a.target === null) return s
      if ('add' in a.target) {
        const { rowId, container } = a.target.add
        const own = s.add && s.add.rowId === rowId && s.add.container === container ? s.add.patch : {}
        return { ...s, add: { rowId, container, patch: { ...own, ...a.patch } } }
      }
      const { plan, unitId } = a.target.move
      const own = s.move && s.move.plan === plan && s.move.unitId === unitId ? s.move.patch : {}
      return { ...s, move: { plan, unitId, patch: { ...own, ...a.patch } } }
    }
    case 'touch':
      if (s.typed === null || s.shown === null || a.axis in s.typed) return s
      return { ...s, typed: { ...s.typed, [a.axis]: s.shown[a.axis] } }
    case 'add':
      return { ...s, add: a.draft }
    case 'clear':
      return { ...s, add: null, move: null }
    case 'retarget':
      return s.move && (s.move.plan !== a.plan || s.move.unitId !== a.unitId) ? { ...s, move: null } : s
    case 'hold':
      return { ...s, typed: {}, shown: a.shown }
    case 'placed': {
      const { rowId, container, patch } = a.draft
      const typed = s.typed
      if (a.keep) return { ...s, typed: null, shown: null, add: is_empty(typed) ? s.add : { rowId, container, patch: { ...(s.add?.patch ?? {}), ...typed } } }
      if (a.ok) return { ...s, typed: null, shown: null, add: is_empty(typed) ? null : { rowId, container, patch: typed } }
      return { ...s, typed: null, shown: null, add: is_empty(typed) ? s.add : { rowId, container, patch: { ...patch, ...typed } } }
    }
    case 'moved': {
      const typed = s.typed
      // The store keeps the committed plan itself, so a draft for it is one for the plan shown next.
      if (a.ok) return { ...s, typed: null, shown: null, move: is_empty(typed) ? null : { plan: a.plan, unitId: a.unitId, patch: typed } }
      return { ...s, typed: null, shown: null, move: is_empty(typed) || !s.move ? s.move : { ...s.move, patch: { ...s.move.patch, ...typed } } }
    }
  }
}
