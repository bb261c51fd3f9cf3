// The editor's drafts: the mode, the row picked for adding, one add draft and one move draft, the
// previews the editor operations make of them (the plan shown never changes) and the commits of a
// valid result, each handed to the shell as one undoable change.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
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
  const [addDraft, setAddDraft] = useState<AddDraft | null>(null)
  const [moveDraft, setMoveDraft] = useState<MoveDraft | null>(null)

  // Keys typed while a commit is on its way belong to the next draft, not to the one being committed:
  // they are held here (null while no commit runs), shown over the draft being committed, and become
  // the next draft once the commit has landed, so that a quick typist loses none of them.
  const [typed, setTyped] = useState<DraftPatch | null>(null)
  const typedRef = useRef<DraftPatch | null>(null)
  const hold = (next: DraftPatch | null) => {
    typedRef.current = next
    setTyped(next)
  }

  // A change of the selected unit or of the plan clears the move draft, unless the draft was made for
  // them: the one carried over from keys typed during the commit that made this plan.
  useEffect(() => setMoveDraft((d) => (d && d.plan === plan && d.unitId === selected ? d : null)), [selected, plan])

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

  const patchDraft = useCallback(
    (patch: DraftPatch) => {
      if (typedRef.current !== null) {
        if (mode === 'move' && locked) return
        typedRef.current = { ...typedRef.current, ...patch }
        setTyped(typedRef.current)
        return
      }
      if (mode === 'add') {
        if (rowId === null) return
        setAddDraft((d) => ({ rowId, container, patch: { ...(d && d.rowId === rowId && d.container === container ? d.patch : {}), ...patch } }))
      } else {
        if (!selectedUnit || locked) return
        setMoveDraft((d) => ({ plan, unitId: selectedUnit.unitId, patch: { ...(d && d.plan === plan && d.unitId === selectedUnit.unitId ? d.patch : {}), ...patch } }))
      }
    },
    [mode, rowId, container, selectedUnit, locked, plan],
  )

  const clear = () => {
    setAddDraft(null)
    setMoveDraft(null)
  }

  const switchMode = (next: EditorMode) => {
    clear()
    setMode(next)
  }

  const pickRow = (id: string) => {
    setPickedRow(id)
    setAddDraft(null)
  }

  /** Runs one commit while holding the keys typed meanwhile; hands back its outcome and what was typed. */
  const committing = async (commit: () => Promise<boolean>): Promise<{ ok: boolean; typed: DraftPatch | null }> => {
    hold({})
    try {
      return { ok: await commit(), typed: typedRef.current }
    } finally {
      hold(null)
    }
  }

  const place = async (position?: ScenePlaceRequest) => {
    if (mode !== 'add' || rowId === null || !canEdit()) return
    const patch = { ...addPatch, ...(position ?? {}) }
    setAddDraft({ rowId, container, patch })
    const result = manual_add_unit(project, plan, rowId, container, patch)
    if (!result.valid || !result.result || !result.placement) return
    const held = await committing(() => onApply(result.result!, result.placement!.unitId, REASON_EDITOR_ADD))
    if (held.ok) setAddDraft(is_empty(held.typed) ? null : { rowId, container, patch: held.typed })
    else if (!is_empty(held.typed)) setAddDraft({ rowId, container, patch: { ...patch, ...held.typed } })
  }

  const applyMove = async () => {
    if (mode !== 'move' || locked || !canEdit() || !preview?.valid || !preview.changed || !preview.result || !selectedUnit) return
    const moved = preview.result
    const unitId = selectedUnit.unitId
    const held = await committing(() => onApply(moved, unitId, REASON_EDITOR_MOVE))
    // The store keeps the committed plan itself, so a draft for it is one for the plan shown next.
    if (held.ok) setMoveDraft(is_empty(held.typed) ? null : { plan: moved, unitId, patch: held.typed })
    else if (!is_empty(held.typed)) setMoveDraft((d) => d && { ...d, patch: { ...d.patch, ...held.typed } })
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
