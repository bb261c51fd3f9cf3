// What a click or a pointer move on the scene does: select a unit, clear the selection, start a drag,
// or, while the editor points (add mode, or the surface tool), move the draft or place it where the
// pointer hits the floor or a unit. A click counts only when the pointer moved at most 3 px since it went down.

import type { ThreeEvent } from '@react-three/fiber'
import { useCallback, useMemo, useRef, type MutableRefObject } from 'react'
import type { Equipment, Placement } from '../../../engine/core/model'
import type { DragStart } from './EditorDrag'
import { placement_from_hit } from './firstPerson'
import type { ScenePlaceRequest, SceneEditor } from './Scene'
import type { PickHandlers } from './units'

/** A click counts when the pointer moved at most this far since it was pressed. */
const CLICK_SLOP_PX = 3

interface Pointing {
  body: Equipment
  editor: SceneEditor | undefined
  selected: string | null
  onSelect: (placement: Placement | null) => void
  firstPerson: boolean
  ghostUnitId: string | null
  /** The drag's start, which a press on the selected unit tries first. */
  dragStart: MutableRefObject<DragStart | null>
}

export function useScenePointing({ body, editor, selected, onSelect, firstPerson, ghostUnitId, dragStart }: Pointing) {
  const editing = editor !== undefined
  const down = useRef<{ x: number; y: number } | null>(null)
  const markPress = useCallback((e: { clientX: number; clientY: number }) => {
    down.current = { x: e.clientX, y: e.clientY }
  }, [])
  const clickCounts = useCallback((e: { clientX: number; clientY: number }) => {
    const start = down.current
    return start !== null && Math.hypot(e.clientX - start.x, e.clientY - start.y) <= CLICK_SLOP_PX
  }, [])

  const draft = editor?.draft ?? null
  // Pointing: in add mode the draft follows the pointer and a click places it; with the surface tool a click moves it.
  const pointing = editor !== undefined && editor.enabled && draft !== null && (editor.placing === true || editor.surfacePlacement === true)
  const pointAt = useCallback(
    (e: ThreeEvent<MouseEvent | PointerEvent>, support: Placement | null, click: boolean) => {
      if (!editor || !draft || (support && support.unitId === draft.unitId)) return
      const normal = e.face ? e.face.normal.clone().transformDirection(e.object.matrixWorld) : null
      const position: ScenePlaceRequest | null = placement_from_hit({ body, draft, point: e.point, normal, step: editor.step ?? 10, support, placing: editor.placing === true, wall: editor.wall ?? 0 })
      if (!position) return
      if (click && editor.placing) editor.onPlace?.(position)
      else if (click || (editor.placing && (position.x !== draft.x || position.y !== draft.y || position.z !== draft.z))) editor.onDraft?.(position)
    },
    [editor, draft, body],
  )

  // The units are drawn again only when what they show changes: their handlers reach the latest pointing
  // through a ref, and only what decides a unit's cursor (which unit a press drags) makes new handlers.
  const latest = useRef({ ghostUnitId, onSelect, pointing, pointAt })
  latest.current = { ghostUnitId, onSelect, pointing, pointAt }
  const drags = !firstPerson && editor !== undefined && editor.enabled && !editor.placing && !editor.surfacePlacement
  const pick = useMemo<PickHandlers>(
    () => ({
      select: (p: Placement, e: ThreeEvent<MouseEvent>) => {
        e.stopPropagation()
        // In the first-person view only the crosshair's target counts.
        if (firstPerson || !clickCounts(e.nativeEvent)) return
        const { pointing, pointAt, ghostUnitId, onSelect } = latest.current
        if (pointing) return pointAt(e, p, true)
        if (p.unitId === ghostUnitId) return
        onSelect(p)
      },
      press: (p: Placement, e: ThreeEvent<PointerEvent>) => {
        if (!firstPerson && dragStart.current?.(p, e)) e.stopPropagation()
      },
      draggable: (p: Placement) => drags && p.unitId === selected,
      point: (p: Placement, e: ThreeEvent<PointerEvent>) => {
        if (!latest.current.pointing || firstPerson || e.nativeEvent.buttons !== 0) return
        e.stopPropagation()
        latest.current.pointAt(e, p, false)
      },
    }),
    [clickCounts, firstPerson, drags, selected, dragStart],
  )

  const onFloorClick = useCallback(
    (e: ThreeEvent<MouseEvent>) => {
      e.stopPropagation()
      if (firstPerson || !clickCounts(e.nativeEvent)) return
      if (pointing) pointAt(e, null, true)
      else if (!editing) onSelect(null)
    },
    [editing, clickCounts, onSelect, firstPerson, pointing, pointAt],
  )
  const onFloorPointerMove = useCallback(
    (e: ThreeEvent<PointerEvent>) => {
      if (!pointing || firstPerson || e.nativeEvent.buttons !== 0) return
      e.stopPropagation()
      pointAt(e, null, false)
    },
    [pointing, firstPerson, pointAt],
  )

  return { pick, markPress, clickCounts, onFloorClick, onFloorPointerMove: pointing ? onFloorPointerMove : undefined }
}
