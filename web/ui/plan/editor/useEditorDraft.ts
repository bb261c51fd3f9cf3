// The editor's drafts: the mode, the row picked for adding, one add draft and one move draft, the
// previews the editor operations make of them (the plan shown never changes) and the commits of a
// valid result, each handed to the shell as one undoable change.

import { useDeferredValue, useEffect, useMemo, useReducer, useRef, useState } from 'react'
import { draft_changed, free_manual_position, manual_add_unit, manual_remove_unit, preview_move, type DraftPatch, type EditPreview } from '../../../engine/core/editor'
import { orientations_of } from '../../../engine/core/geometry'
import type { Placement, Plan, Project } from '../../../engine/core/model'
import { REASON_EDITOR_ADD, REASON_EDITOR_MOVE, REASON_EDITOR_REMOVE } from '../../../engine/workspace/changeReasons'
import type { ScenePlaceRequest } from '../scene/Scene'
import { drafts, is_empty, NO_DRAFTS, type DraftAction, type PatchTarget } from './draftState'
import { chosen_row, editor_inventory, nudge_patch, orientation_index, rotate_patch, type Axis, type EditorMode } from './editorRules'
import { useTypingPause } from './useTypingPause'

const NO_PATCH: DraftPatch = Object.freeze({})

/**
 * What a preview is made of: the plan, the mode, the draft's target (row and container, or unit) and its
 * patch; and the unit selected in the scene drawn with it.
 */
interface PreviewInput {
  project: Project
  plan: Plan
  mode: EditorMode
  rowId: string | null
  container: number
  unit: Placement | null
  patch: DraftPatch
  selected: string | null
}

function preview_of({ project, plan, mode, rowId, container, unit, patch }: PreviewInput): EditPreview | null {
  if (mode === 'add') return rowId === null ? null : manual_add_unit(project, plan, rowId, container, patch)
  return unit ? preview_move(project, plan, unit.unitId, patch) : null
}

/** Two patches that set the same values. */
const same_patch = (a: DraftPatch, b: DraftPatch) => {
  const keys = Object.keys(a) as (keyof DraftPatch)[]
  return keys.length === Object.keys(b).length && keys.every((k) => a[k] === b[k])
}

/** A preview held while typing stands for the same draft: the same mode, row, container and unit. */
const same_target = (a: PreviewInput, b: PreviewInput) => a.mode === b.mode && a.rowId === b.rowId && a.container === b.container && a.unit?.unitId === b.unit?.unitId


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

/**
 * An apply asked for while a commit or save kept edits back: it runs once edits are allowed again. A place
 * keeps the coordinates the fields said when it was pressed, so each Enter places the unit it was typed for.
 */
type HeldApply = { kind: 'place'; patch: DraftPatch } | { kind: 'move' } | { kind: 'remove' }

export function useEditorDraft({ project, plan, container, selected, initialMode, canEdit, onApply }: EditorDraftInput) {
  const [mode, setMode] = useState<EditorMode>(initialMode)
  const [pickedRow, setPickedRow] = useState<string | null>(null)
  const [{ add: addDraft, move: moveDraft, typed }, dispatch] = useReducer(drafts, NO_DRAFTS)
  const pause = useTypingPause()
  const held = useRef<HeldApply[]>([])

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
  // The preview follows the draft, but not key by key: while the user types in the position fields a
  // keystroke only changes its field, and the preview (the ghost in the scene, the distances, the checks)
  // follows once the keys pause. Until then the preview made before the typing stands, also when a commit
  // lands meanwhile, so a burst of keys never waits on a preview it would make stale at once.
  const input = useMemo<PreviewInput>(
    () => ({ project, plan, mode, rowId, container, unit: selectedUnit, patch: mode === 'add' ? addPatch : movePatch, selected }),
    [project, plan, mode, rowId, container, selectedUnit, addPatch, movePatch, selected],
  )
  const [heldInput, setHeldInput] = useState(input)
  const holding = pause.typing && same_target(heldInput, input)
  const previewed = holding ? heldInput : input
  const preview: EditPreview | null = useMemo(() => preview_of(previewed), [previewed])
  const draft = preview?.placement ?? (previewed.mode === 'move' ? previewed.unit : null)
  // The fields show the draft as typed: while the preview waits for the keys, the typed coordinates over it.
  const live = mode === 'add' ? addPatch : movePatch
  const fields: Pick<Placement, Axis> | null = draft && holding ? { x: live.x ?? draft.x, y: live.y ?? draft.y, z: live.z ?? draft.z } : draft
  // The scene shows the project and plan the preview was made on, and its selection: a commit that lands while the user
  // types is drawn with its next draft, once the keys pause.
  const sceneUnits = useMemo(() => (previewed.plan === plan ? shown : previewed.plan.placements.filter((p) => p.container === container)), [previewed.plan, plan, shown, container])
  const sceneSelected = previewed.selected
  const sceneProject = previewed.project
  // Whether the selected unit can go back to the list checks the whole container: the button follows in a
  // render of its own, after the one that shows a commit's plan, and a removal asked for meanwhile is checked
  // on the plan as it is.
  const removalInput = useMemo(() => (mode === 'move' && selectedUnit ? { project, plan, unitId: selectedUnit.unitId } : null), [mode, project, plan, selectedUnit])
  const removalShown = useDeferredValue(removalInput)
  const removal = useMemo(() => (removalShown ? manual_remove_unit(removalShown.project, removalShown.plan, removalShown.unitId) : null), [removalShown])
  const draftRow = draft ? rows.get(draft.cargoId) : undefined
  const orientations = useMemo(() => (draftRow ? orientations_of(draftRow) : []), [draftRow])
  const orientationIndex = draft && draftRow ? orientation_index(draftRow, draft) : -1
  // A move draft that puts the unit back where it stands (a drag ended where it began) is none to cancel.
  const hasDraft = (mode === 'add' && addDraft !== null) || (mode === 'move' && movePatch !== NO_PATCH && selectedUnit !== null && draft_changed({ ...selectedUnit, ...movePatch }, selectedUnit))

  // Keys typed while a commit is on its way belong to the next draft, not to the one being committed: the
  // drafts hold them, shown over the draft being committed, and make them the next draft once it has landed.
  // Undefined while the unit is locked: the move draft then ignores changes.
  const patchTarget = (): PatchTarget | undefined => {
    if (mode === 'move' && locked) return undefined
    return mode === 'add' ? (rowId === null ? null : { add: { rowId, container } }) : selectedUnit ? { move: { plan, unitId: selectedUnit.unitId } } : null
  }

  /** A change of the draft other than typing (a drag, a click in the scene, a nudge, a rotation): its preview shows at once. */
  const patchDraft = (patch: DraftPatch) => {
    pause.settle()
    const target = patchTarget()
    if (target !== undefined) dispatch({ kind: 'patch', patch, target })
  }

  /** The user is at the position fields: the preview made before stands until the keys pause. */
  const keepPreview = () => {
    // The pause's own timer says whether the typing begins: the last render may not have seen it end yet.
    if (pause.typed() || !holding) setHeldInput(input)
  }

  /** A coordinate typed in its field. */
  const typeDraft = (patch: DraftPatch) => {
    keepPreview()
    const target = patchTarget()
    if (target !== undefined) dispatch({ kind: 'patch', patch, target })
  }

  /** The user went into a coordinate field: during a commit the field keeps what it shows. */
  const touchField = (axis: Axis) => {
    keepPreview()
    if (typed !== null) dispatch({ kind: 'touch', axis })
  }

  /** Moves the draft one step on an axis, from where the fields say it stands. */
  const nudge = (axis: Axis, sign: 1 | -1, step: number) => {
    if (fields) patchDraft(nudge_patch(fields, axis, sign, step))
  }

  const clear = () => {
    pause.settle()
    held.current = []
    dispatch({ kind: 'clear' })
  }

  const switchMode = (next: EditorMode) => {
    clear()
    setMode(next)
  }

  const pickRow = (id: string) => {
    pause.settle()
    setPickedRow(id)
    dispatch({ kind: 'add', draft: null })
  }

  /**
   * Runs one commit, the fields showing `fields`, while the keys typed meanwhile are held; `landed` hands
   * them on with its outcome.
   */
  const committing = async (fields: Pick<Placement, Axis>, commit: () => Promise<boolean>, landed: (ok: boolean) => DraftAction): Promise<void> => {
    dispatch({ kind: 'hold', shown: { x: fields.x, y: fields.y, z: fields.z } })
    let ok = false
    try {
      ok = await commit()
    } finally {
      dispatch(landed(ok))
    }
  }

  /**
   * Keeps an apply pressed while edits are held (the last commit or a save is still being written), so the
   * Enter typed right after the numbers is not lost: the status line says to wait meanwhile, and the applies
   * run in the order pressed once edits are allowed. Each place keeps the coordinates it was pressed with;
   * a move or a removal runs once, on the plan and the fields as they then stand.
   */
  const heldBack = (apply: HeldApply): boolean => {
    if (canEdit() && held.current.length === 0) return false
    if (apply.kind === 'place' || !held.current.some((h) => h.kind === apply.kind)) held.current.push(apply)
    return true
  }

  const place = async (position?: ScenePlaceRequest, pressed?: DraftPatch) => {
    if (mode !== 'add' || rowId === null) return
    const patch = pressed ?? { ...addPatch, ...(position ?? {}) }
    if (pressed === undefined && heldBack({ kind: 'place', patch })) return
    const draft = { rowId, container, patch }
    // A held place whose fields were typed on since it was pressed leaves that typing in the fields.
    const keep = pressed !== undefined && !same_patch(addPatch, pressed)
    if (!keep) dispatch({ kind: 'add', draft })
    const result = manual_add_unit(project, plan, rowId, container, draft.patch)
    if (!result.valid || !result.result || !result.placement) return
    await committing(
      keep && fields ? fields : result.placement,
      () => onApply(result.result!, result.placement!.unitId, REASON_EDITOR_ADD),
      (ok) => ({ kind: 'placed', ok, draft, keep }),
    )
  }

  const applyMove = async (released = false) => {
    if (mode !== 'move' || locked || !selectedUnit || (!released && heldBack({ kind: 'move' }))) return
    // The preview shown may still wait for the last keys; the move applied is the one the fields say.
    const current = previewed === input ? preview : preview_of(input)
    if (!current?.valid || !current.changed || !current.result || !current.placement) return
    const moved = current.result
    const unitId = selectedUnit.unitId
    await committing(
      current.placement,
      () => onApply(moved, unitId, REASON_EDITOR_MOVE),
      (ok) => ({ kind: 'moved', ok, plan: moved, unitId }),
    )
  }

  /** Enter's action: places the add draft or applies the move. */
  const apply = () => void (mode === 'add' ? place() : applyMove())

  const remove = async (released = false) => {
    const current = removalShown === removalInput ? removal : removalInput && manual_remove_unit(removalInput.project, removalInput.plan, removalInput.unitId)
    if (mode !== 'move' || locked || !current?.valid || !current.result || (!released && heldBack({ kind: 'remove' }))) return
    await onApply(current.result, null, REASON_EDITOR_REMOVE)
  }

  // Every render may be the one that sees edits allowed again; the held apply then runs with this render's
  // plan and drafts, once this editor's own commit has handed on the keys typed during it.
  useEffect(() => {
    const waiting = held.current[0]
    if (waiting === undefined || typed !== null || !canEdit()) return
    held.current.shift()
    if (waiting.kind === 'place') void place(undefined, waiting.patch)
    else if (waiting.kind === 'move') void applyMove(true)
    else void remove(true)
  })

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
    sceneUnits,
    sceneSelected,
    sceneProject,
    holding,
    selectedUnit,
    locked,
    preview,
    draft,
    fields,
    draftRow,
    removal,
    orientations,
    orientationIndex,
    hasDraft,
    patchDraft,
    typeDraft,
    touchField,
    nudge,
    place,
    applyMove,
    apply,
    remove,
    rotate,
  }
}
