// Dragging the selected unit in the orbit views. A press on the unit starts one drag on a plane that
// suits the view; pointer moves report at most one new position per animation frame; releasing keeps
// the last one, and a cancel (pointer cancel, lost capture, window blur, Escape) sends the start back.

import { useThree, type ThreeEvent } from '@react-three/fiber'
import { useCallback, useEffect, useLayoutEffect, useRef, type MutableRefObject } from 'react'
import { Plane, Raycaster, Vector2, Vector3 } from 'three'
import type { Equipment, Placement } from '../../../engine/core/model'
import { drag_position, type DragView } from './firstPerson'
import type { SceneEditor } from './Scene'

export type DragStart = (placement: Placement, e: ThreeEvent<PointerEvent>) => boolean

interface Drag {
  pointerId: number
  start: { x: number; y: number; z: number }
  plane: Plane
  origin: Vector3
  last: { x: number; y: number; z: number }
  frame: number
}

interface Props {
  view: DragView
  body: Pick<Equipment, 'length' | 'width'>
  editor: SceneEditor | undefined
  selected: string | null
  placements: readonly Placement[]
  /** The scene's press handler on units calls this; true when a drag began. */
  startRef: MutableRefObject<DragStart | null>
  /** Where the drag puts its quiet ending for the scene's commands. */
  cancelRef: MutableRefObject<(() => void) | null>
  onDraggingChange: (dragging: boolean) => void
}

export function EditorDrag({ view, body, editor, selected, placements, startRef, cancelRef, onDraggingChange }: Props) {
  const camera = useThree((s) => s.camera)
  const canvas = useThree((s) => s.gl.domElement)
  const drag = useRef<Drag | null>(null)
  const latest = useRef({ editor, onDraggingChange })
  latest.current = { editor, onDraggingChange }

  const finish = useCallback(
    (restore: boolean) => {
      const d = drag.current
      if (!d) return
      drag.current = null
      cancelAnimationFrame(d.frame)
      if (canvas.hasPointerCapture(d.pointerId)) canvas.releasePointerCapture(d.pointerId)
      // Released, the pointer still stands on the unit it carried; put back, the unit has left it.
      canvas.style.cursor = restore ? '' : 'grab'
      latest.current.editor?.onDraft?.(restore ? d.start : d.last)
      latest.current.onDraggingChange(false)
      latest.current.editor?.onDragChange?.(false)
    },
    [canvas],
  )

  const abandon = useCallback(() => {
    const d = drag.current
    if (!d) return
    drag.current = null
    cancelAnimationFrame(d.frame)
    if (canvas.hasPointerCapture(d.pointerId)) canvas.releasePointerCapture(d.pointerId)
    canvas.style.cursor = ''
    latest.current.onDraggingChange(false)
    latest.current.editor?.onDragChange?.(false)
  }, [canvas])

  // A change of the selection, the editor's enabling, the placements or the view ends the drag quietly, and
  // so does the scene's command.
  const enabled = editor?.enabled
  useEffect(() => abandon, [abandon, selected, enabled, placements, view])
  useLayoutEffect(() => {
    cancelRef.current = abandon
    return () => {
      if (cancelRef.current === abandon) cancelRef.current = null
    }
  }, [cancelRef, abandon])

  startRef.current = (placement, e) => {
    const ed = editor
    if (!ed || !ed.enabled || ed.placing || ed.surfacePlacement || placement.unitId !== selected || e.nativeEvent.button !== 0 || drag.current) return false
    const from = ed.draft && ed.draft.unitId === placement.unitId ? ed.draft : placement
    const cx = (from.x + from.length / 2) / 100 - body.length / 200
    const cz = (from.y + from.width / 2) / 100 - body.width / 200
    const plane =
      view === 'side'
        ? new Plane(new Vector3(0, 0, 1), -cz)
        : view === 'door'
          ? new Plane(new Vector3(1, 0, 0), -cx)
          : new Plane(new Vector3(0, 1, 0), -from.z / 100)
    const origin = e.ray.intersectPlane(plane, new Vector3())
    if (!origin) return false
    canvas.setPointerCapture(e.nativeEvent.pointerId)
    canvas.style.cursor = 'grabbing'
    const start = { x: from.x, y: from.y, z: from.z }
    drag.current = { pointerId: e.nativeEvent.pointerId, start, plane, origin, last: start, frame: 0 }
    onDraggingChange(true)
    ed.onDragChange?.(true)
    return true
  }

  useEffect(() => {
    const raycaster = new Raycaster()
    const ndc = new Vector2()
    const hit = new Vector3()
    const onMove = (e: PointerEvent) => {
      const d = drag.current
      if (!d || d.pointerId !== e.pointerId) return
      const r = canvas.getBoundingClientRect()
      ndc.set(((e.clientX - r.left) / r.width) * 2 - 1, -((e.clientY - r.top) / r.height) * 2 + 1)
      raycaster.setFromCamera(ndc, camera)
      if (!raycaster.ray.intersectPlane(d.plane, hit)) return
      const next = drag_position(view, d.start, { x: hit.x - d.origin.x, y: hit.y - d.origin.y, z: hit.z - d.origin.z }, latest.current.editor?.step ?? 10)
      if (next.x === d.last.x && next.y === d.last.y && next.z === d.last.z) return
      d.last = next
      // One report per animation frame; the latest position wins.
      if (d.frame === 0) {
        d.frame = requestAnimationFrame(() => {
          if (drag.current !== d) return
          d.frame = 0
          latest.current.editor?.onDraft?.(d.last)
        })
      }
    }
    const onUp = (e: PointerEvent) => {
      if (drag.current?.pointerId === e.pointerId) finish(false)
    }
    const onCancel = (e: PointerEvent) => {
      if (drag.current?.pointerId === e.pointerId) finish(true)
    }
    const onBlur = () => finish(true)
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || !drag.current) return
      e.preventDefault()
      e.stopImmediatePropagation()
      finish(true)
    }
    canvas.addEventListener('pointermove', onMove)
    canvas.addEventListener('pointerup', onUp)
    canvas.addEventListener('pointercancel', onCancel)
    canvas.addEventListener('lostpointercapture', onCancel)
    window.addEventListener('blur', onBlur)
    window.addEventListener('keydown', onKey, true)
    return () => {
      canvas.removeEventListener('pointermove', onMove)
      canvas.removeEventListener('pointerup', onUp)
      canvas.removeEventListener('pointercancel', onCancel)
      canvas.removeEventListener('lostpointercapture', onCancel)
      window.removeEventListener('blur', onBlur)
      window.removeEventListener('keydown', onKey, true)
    }
  }, [canvas, camera, view, finish])

  return null
}
