// The editor's drafts: the mode, the row picked for adding, one add draft and one move draft, the
// previews the editor operations make of them (the plan shown never changes) and the commits of a
// valid result, each handed to the shell as one undoable change.

import { useCallback, useEffect, useMemo, useReducer, useState } from 'react'
import { free_manual_position, manual_add_unit, manual_remove_unit, preview_move, type DraftPatch, type EditPreview } from '../../../engine/core/editor'
import { orientations_of } from '../../../engine/core/geometry'
import type { Plan, Project } from '../../../engine/core/model'
import { REASON_EDITOR_ADD, REASON_EDITOR_MOVE, REASON_EDITOR_REMOVE } from '../../../engine/workspace/changeReasons'
import type { ScenePlaceRequest } from '../scene/Scene'
import { chosen_row, editor_inventory, orientation_index, rotate_patch, type EditorMode } from './editorRules'

interface AddDraft {
  rowId: string
  container: number
  patch: DraftPatch
}
interface MoveDraft {
  plan: Plan
  unitId: string
  patch: DraftPatch
}

const NO_PATCH: DraftPatch = Object.freeze({})

const is_empty = (patch: DraftPatch | null): patch is null => patch === null || Object.keys(patch).length === 0

/**
 * The two drafts and the keys typed while a commit is on its way (null while none runs). They are one
 * state, changed in the order things happened: a key typed just as a commit lands goes where the landing
 * left it, never to the draft the landing is about to replace, so the field never shows a value it did
 * not type and its caret stays where it was.
 */
interface Drafts {
  add: AddDraft | null
  move: MoveDraft | null
  typed: DraftPatch | null
}

/** What a patch applies to when no commit is on its way: the add draft's row and container, or the move draft's unit. */
type PatchTarget = { add: Omit<AddDraft, 'patch'> } | { move: Omit<MoveDraft, 'patch'> } | null

type DraftAction =
  | { kind: 'patch'; patch: DraftPatch; target: PatchTarget }
  | { kind: 'add'; draft: AddDraft | null }
  | { kind: 'clear' }
  /** The selected unit or the plan changed: a move draft made for others goes. */
  | { kind: 'retarget'; plan: Plan; unitId: string | null }
  | { kind: 'hold' }
  /** A place committed (ok) or refused: what was typed meanwhile becomes the next add draft. */
  | { kind: 'placed'; ok: boolean; draft: AddDraft }
  /** A move committed (ok, on the plan it made) or refused. */
  | { kind: 'moved'; ok: boolean; plan: Plan; unitId: string }

const NO_DRAFTS: Drafts = { add: null, move: null, typed: null }

function drafts(s: Drafts, a: DraftAction): Drafts {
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
    case 'add':
      return { ...s, add: a.draft }
    case 'clear':
      return { ...s, add: null, move: null }
    case 'retarget':
      return s.move && (s.move.plan !== a.plan || s.move.unitId !== a.unitId) ? { ...s, move: null } : s
    case 'hold':
      return { ...s, typed: {} }
    case 'placed': {
      const { rowId, container, patch } = a.draft
      const typed = s.typed
      if (a.ok) return { ...s, typed: null, add: is_empty(typed) ? null : { rowId, container, patch: typed } }
      return { ...s, typed: null, add: is_empty(typed) ? s.add : { rowId, container, patch: { ...patch, ...typed } } }
    }
    case 'moved': {
      const typed = s.typed
      // The store keeps the committed plan itself, so a draft for it is one for the plan shown next.
      if (a.ok) return { ...s, typed: null, move: is_empty(typed) ? null : { plan: a.plan, unitId: a.unitId, patch: typed } }
      return { ...s, typed: null, move: is_empty(typed) || !s.move ? s.move : { ...s.move, patch: { ...s.move.patch, ...typed } } }
    }
  }
}

export interface EditorDraftInput {
  project: Project
  plan: Plan
  container: number
  selected: string | null
  initialMode: EditorMode
  /** Asked before each commit; false while a save is in progress. */
  canEdit: () => boolean
  /** Commits a new plan; true when committed. */
  onApply: (plan: Plan, unitId: string | null, reason: string) => Promise<boolean>
}

export type EditorDraft = ReturnType<typeof useEditorDraft>

export function useEditorDraft({ project, plan, container, selected, initialMode, canEdit, onApply }: EditorDraftInput) {
  const [mode, setMode] = useState<EditorMode>(initialMode)
  const [pickedRow, setPickedRow] = useState<string | null>(null)
  const [{ add: addDraft, move: moveDraft, typed }, dispatch] = useReducer(drafts, NO_DRAFTS)

  // A change of the selected unit or of the plan clears the move draft, unless the draft was made for
  // them: the one carried over from keys typed during the commit that made this plan.
  useEffect(() => dispatch({ kind: 'retarget', plan, unitId: selected }), [selected, plan])

  const inventory = useMemo(() => editor_inventory(project, plan), [project, plan])
  const rowId = chosen_row(inventory, pickedRow)
  const rows = useMemo(() => new Map(project.cargo.map((r) => [r.id, r] as const)), [project.cargo])
  const shown = useMemo(() => plan.placements.filter((p) => p.container === container), [plan, container])
  const selectedUnit = shown.find((p) => p.unitId === selected) ?? null
  const locked = mode === 'move' && selectedUnit !== null && (project.fixedPlacements ?? []).some((p) => p.unitId === selectedUnit.unitId)

  // A new unit starts where it can stand: the first free spot of the container, so that the unit just
  // placed never holds the next one's draft. Without a free spot it starts at the wall clearance.
  const freeSpot = useMemo(() => (mode === 'add' && rowId !== null ? free_manual_position(project, plan, rowId, container) : null), [mode, project, plan, rowId, container])
  // A draft made for another row, container, plan or unit is ignored.
  const addPatch = useMemo(() => {
    const own = addDraft && addDraft.rowId === rowId && addDraft.container === container ? addDraft.patch : NO_PATCH
    const held = is_empty(typed) ? own : { ...own, ...typed }
    return freeSpot ? { ...freeSpot, ...held } : held
  }, [addDraft, rowId, container, freeSpot, typed])
  const movePatch = useMemo(() => {
    const own = moveDraft && moveDraft.plan === plan && moveDraft.unitId === selectedUnit?.unitId ? moveDraft.patch : NO_PATCH
    return is_empty(typed) ? own : { ...own, ...typed }
  }, [moveDraft, plan, selectedUnit, typed])
  const preview: EditPreview | null = useMemo(() => {
    if (mode === 'add') return rowId === null ? null : manual_add_unit(project, plan, rowId, container, addPatch)
    return selectedUnit ? preview_move(project, plan, selectedUnit.unitId, movePatch) : null
  }, [mode, project, plan, rowId, container, addPatch, selectedUnit, movePatch])
  const draft = preview?.placement ?? (mode === 'move' ? selectedUnit : null)
  const removal = useMemo(() => (mode === 'move' && selectedUnit ? manual_remove_unit(project, plan, selectedUnit.unitId) : null), [mode, project, plan, selectedUnit])
  const draftRow = draft ? rows.get(draft.cargoId) : undefined
  const orientations = useMemo(() => (draftRow ? orientations_of(draftRow) : []), [draftRow])
  const orientationIndex = draft && draftRow ? orientation_index(draftRow, draft) : -1
  // A move draft that puts the unit back where it stands (a drag ended where it began) is none to cancel.
  const hasDraft = (mode === 'add' && addDraft !== null) || (mode === 'move' && movePatch !== NO_PATCH && preview?.changed === true)

  // Keys typed while a commit is on its way belong to the next draft, not to the one being committed: the
  // drafts hold them, shown over the draft being committed, and make them the next draft once it has landed.
  const patchDraft = useCallback(
    (patch: DraftPatch) => {
      if (mode === 'move' && locked) return
      const target: PatchTarget =
        mode === 'add' ? (rowId === null ? null : { add: { rowId, container } }) : selectedUnit ? { move: { plan, unitId: selectedUnit.unitId } } : null
      dispatch({ kind: 'patch', patch, target })
    },
    [mode, rowId, container, selectedUnit, locked, plan],
  )

  const clear = () => dispatch({ kind: 'clear' })

  const switchMode = (next: EditorMode) => {
    clear()
    setMode(next)
  }

  const pickRow = (id: string) => {
    setPickedRow(id)
    dispatch({ kind: 'add', draft: null })
  }

  /** Runs one commit while the keys typed meanwhile are held; `landed` hands them on with its outcome. */
  const committing = async (commit: () => Promise<boolean>, landed: (ok: boolean) => DraftAction): Promise<void> => {
    dispatch({ kind: 'hold' })
    let ok = false
    try {
      ok = await commit()
    } finally {
      dispatch(landed(ok))
    }
  }

  const place = async (position?: ScenePlaceRequest) => {
    if (mode !== 'add' || rowId === null || !canEdit()) return
    const draft = { rowId, container, patch: { ...addPatch, ...(position ?? {}) } }
    dispatch({ kind: 'add', draft })
    const result = manual_add_unit(project, plan, rowId, container, draft.patch)
    if (!result.valid || !result.result || !result.placement) return
    await committing(
      () => onApply(result.result!, result.placement!.unitId, REASON_EDITOR_ADD),
      (ok) => ({ kind: 'placed', ok, draft }),
    )
  }

  const applyMove = async () => {
    if (mode !== 'move' || locked || !canEdit() || !preview?.valid || !preview.changed || !preview.result || !selectedUnit) return
    const moved = preview.result
    const unitId = selectedUnit.unitId
    await committing(
      () => onApply(moved, unitId, REASON_EDITOR_MOVE),
      (ok) => ({ kind: 'moved', ok, plan: moved, unitId }),
    )
  }

  /** Enter's action: places the add draft or applies the move. */
  const apply = () => void (mode === 'add' ? place() : applyMove())

  const remove = async () => {
    if (mode !== 'move' || locked || !canEdit() || !removal?.valid || !removal.result) return
    await onApply(removal.result, null, REASON_EDITOR_REMOVE)
  }

  const rotate = () => {
    if (draft && draftRow) patchDraft(rotate_patch(draftRow, draft))
  }

  return {
    mode,
    switchMode,
    clear,
    inventory,
    rowId,
    pickRow,
    rows,
    shown,
    selectedUnit,
    locked,
    preview,
    draft,
    draftRow,
    removal,
    orientations,
    orientationIndex,
    hasDraft,
    patchDraft,
    place,
    applyMove,
    apply,
    remove,
    rotate,
  }
}
