// The first-person view: a perspective camera at eye height that walks into the container without
// passing through the cargo, looks with a locked pointer, a right-button or one-finger drag, and aims
// with a crosshair whose target alone a click selects or places on. Frames are drawn only while
// something moves.

import { useFrame, useThree } from '@react-three/fiber'
import { useEffect, useLayoutEffect, useRef, useState } from 'react'
import { PerspectiveCamera, Raycaster, Vector2, Vector3, type Intersection, type Object3D } from 'three'
import type { Equipment, Placement } from '../../../engine/core/model'
import {
  MOVE_KEYS,
  first_person_look,
  first_person_move,
  first_person_start_pose,
  move_input,
  placement_from_hit,
  type FirstPersonPose,
  type MoveAction,
} from './firstPerson'
import type { SceneEditor } from './Scene'

export const FIRST_PERSON_EVENT = 'vessora:first-person'
export const FIRST_PERSON_PLACE_EVENT = 'vessora:first-person-place'
export type FirstPersonCommand = { action: 'stop' | 'reset' | 'look' | MoveAction; active?: boolean }

const DATASET_INTERVAL_MS = 80
const TAP_SLOP_PX = 3
const DATASET_KEYS = [
  'cameraMode',
  'cameraX',
  'cameraY',
  'cameraZ',
  'cameraYaw',
  'cameraPitch',
  'cameraLocked',
  'cameraLockError',
  'firstPersonMoving',
  'firstPersonLookActive',
  'firstPersonAim',
  'firstPersonTarget',
] as const

/** What an object of the scene stands for when a ray hits it. */
export interface HitTag {
  floor?: boolean
  placement?: Placement
  /** The placements of an instanced batch, by instance index. */
  items?: readonly { placement?: Placement }[]
  ghost?: boolean
}

interface Aim {
  kind: 'cargo' | 'floor' | 'none'
  unit: Placement | null
  position: { x: number; y: number; z: number } | null
}

interface Props {
  body: Equipment
  placements: readonly Placement[]
  zoom: number
  reset: number
  editor: SceneEditor | undefined
  onSelect: (placement: Placement | null) => void
  onAimChange?: ((aimed: boolean) => void) | undefined
  /** Told when the system refuses the pointer lock, and when a later lock is granted or the view is left. */
  onLockRefused?: ((refused: boolean) => void) | undefined
}

function tagOf(hit: Intersection<Object3D>): { floor: boolean; unit: Placement | null } | null {
  const tag = hit.object.userData as HitTag
  if (tag.ghost) return null
  if (tag.floor) return { floor: true, unit: null }
  if (tag.placement) return { floor: false, unit: tag.placement }
  if (tag.items && hit.instanceId !== undefined) {
    const unit = tag.items[hit.instanceId]?.placement
    return unit ? { floor: false, unit } : null
  }
  return null
}

/** Focus in a field, list, button, editable element or dialog keeps the keys for itself. */
function focusOwnsKeys(): boolean {
  const el = document.activeElement
  if (!el || el === document.body) return false
  if (el instanceof HTMLCanvasElement) return false
  const tag = el.tagName
  return tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA' || tag === 'BUTTON' || (el as HTMLElement).isContentEditable || el.closest('dialog, [role="dialog"]') !== null
}

export function FirstPersonRig({ body, placements, zoom, reset, editor, onSelect, onAimChange, onLockRefused }: Props) {
  const set = useThree((s) => s.set)
  const scene = useThree((s) => s.scene)
  const canvas = useThree((s) => s.gl.domElement)
  const invalidate = useThree((s) => s.invalidate)
  const size = useThree((s) => s.size)
  const get = useThree((s) => s.get)
  const [perspective] = useState(() => new PerspectiveCamera(70, 1, 0.02, 150))
  const camera = useRef(perspective)
  const pose = useRef<FirstPersonPose>(first_person_start_pose(body))
  const held = useRef(new Set<MoveAction>())
  const fast = useRef(false)
  const look = useRef<{ id: number; x: number; y: number } | null>(null)
  const aim = useRef<Aim>({ kind: 'none', unit: null, position: null })
  const aimDirty = useRef(true)
  const lockError = useRef(false)
  const lastDataset = useRef(0)
  const latest = useRef({ placements, editor, onSelect, onAimChange, onLockRefused, body })
  latest.current = { placements, editor, onSelect, onAimChange, onLockRefused, body }

  const locked = () => document.pointerLockElement === canvas

  const publish = (now: boolean) => {
    const t = performance.now()
    if (!now && t - lastDataset.current < DATASET_INTERVAL_MS) return
    lastDataset.current = t
    const p = pose.current
    const d = canvas.dataset
    d.cameraMode = 'first-person'
    d.cameraX = p.x.toFixed(4)
    d.cameraY = p.y.toFixed(4)
    d.cameraZ = p.z.toFixed(4)
    d.cameraYaw = p.yaw.toFixed(4)
    d.cameraPitch = p.pitch.toFixed(4)
    d.cameraLocked = String(locked())
    d.cameraLockError = String(lockError.current)
    d.firstPersonMoving = String(held.current.size > 0)
    d.firstPersonLookActive = String(look.current !== null || locked())
    d.firstPersonAim = aim.current.kind
    d.firstPersonTarget = aim.current.kind === 'cargo' ? (aim.current.unit?.unitId ?? '') : aim.current.kind === 'floor' ? 'floor' : ''
  }

  const apply = () => {
    const c = camera.current
    const p = pose.current
    c.position.set(p.x, p.y, p.z)
    c.rotation.set(p.pitch, p.yaw, 0, 'YXZ')
    c.updateMatrixWorld()
    aimDirty.current = true
    invalidate()
  }

  const stopAll = () => {
    held.current.clear()
    look.current = null
    publish(true)
  }

  // The perspective camera replaces the orbit camera while the view lasts.
  useLayoutEffect(() => {
    const previous = get().camera
    set({ camera: camera.current })
    return () => set({ camera: previous })
  }, [get, set])

  useLayoutEffect(() => {
    camera.current.aspect = size.width / Math.max(1, size.height)
    camera.current.zoom = zoom
    camera.current.updateProjectionMatrix()
    invalidate()
  }, [size.width, size.height, zoom, invalidate])

  useLayoutEffect(() => {
    pose.current = first_person_start_pose(body)
    apply()
    publish(true)
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the body counts by its measures
  }, [reset, body.length, body.width, body.height])

  useEffect(() => {
    aimDirty.current = true
    invalidate()
  }, [placements, editor?.placing, editor?.surfacePlacement, editor?.step, editor?.draft?.unitId, editor?.draft?.length, editor?.draft?.width, editor?.draft?.height, editor?.draft?.orientationCode, editor?.draft?.cylinderAxis, invalidate])

  useEffect(() => {
    const previousTabIndex = canvas.getAttribute('tabindex')
    const heldNow = held.current
    canvas.tabIndex = 0
    const hasKeys = () => !focusOwnsKeys() && (document.activeElement === canvas || locked() || (document.activeElement?.contains(canvas) ?? false))
    const resetPose = () => {
      pose.current = first_person_start_pose(latest.current.body)
      apply()
      publish(true)
    }
    const startMove = (action: MoveAction) => {
      held.current.add(action)
      publish(true)
      invalidate()
    }
    const endMove = (action: MoveAction) => {
      held.current.delete(action)
      publish(true)
    }
    const toggleLook = () => {
      if (locked()) document.exitPointerLock()
      else {
        try {
          const request = canvas.requestPointerLock() as unknown
          if (request instanceof Promise) request.catch(() => lockRefused())
        } catch {
          lockRefused()
        }
      }
    }
    const lockRefused = () => {
      lockError.current = true
      publish(true)
      latest.current.onLockRefused?.(true)
    }
    const placeAtCrosshair = () => {
      const { editor: e, onSelect: select } = latest.current
      const a = aim.current
      if (e?.placing) {
        if (a.position && e.onPlace) e.onPlace(a.position)
      } else if (e?.surfacePlacement) {
        if (a.position) e.onDraft?.(a.position)
      } else select(a.kind === 'cargo' ? a.unit : null)
    }

    const onKeyDown = (e: KeyboardEvent) => {
      if (!hasKeys()) return
      fast.current = e.shiftKey
      const action = MOVE_KEYS[e.code]
      if (action) {
        e.preventDefault()
        e.stopImmediatePropagation()
        if (!e.repeat) startMove(action)
        return
      }
      if (e.code === 'Home') {
        e.preventDefault()
        e.stopImmediatePropagation()
        resetPose()
        return
      }
      if (e.key === 'Escape' && (locked() || held.current.size > 0 || look.current !== null)) {
        e.preventDefault()
        e.stopImmediatePropagation()
        stopAll()
        if (locked()) document.exitPointerLock()
      }
    }
    const onKeyUp = (e: KeyboardEvent) => {
      fast.current = e.shiftKey
      const action = MOVE_KEYS[e.code]
      if (action) endMove(action)
    }
    const onMouseMove = (e: MouseEvent) => {
      if (!locked()) return
      pose.current = first_person_look(pose.current, e.movementX, e.movementY)
      apply()
      publish(false)
    }
    let tap: { id: number; x: number; y: number } | null = null
    let touchedAt = 0
    const onPointerDown = (e: PointerEvent) => {
      if (e.pointerType === 'touch') {
        touchedAt = performance.now()
        // A second finger cancels the tap and the look.
        if (tap || look.current) {
          tap = null
          look.current = null
          return
        }
        tap = { id: e.pointerId, x: e.clientX, y: e.clientY }
        look.current = { id: e.pointerId, x: e.clientX, y: e.clientY }
        canvas.setPointerCapture(e.pointerId)
        publish(true)
        return
      }
      if (e.button === 2) {
        look.current = { id: e.pointerId, x: e.clientX, y: e.clientY }
        canvas.setPointerCapture(e.pointerId)
        publish(true)
      }
    }
    const onPointerMove = (e: PointerEvent) => {
      const drag = look.current
      if (!drag || drag.id !== e.pointerId || locked()) return
      if (tap && Math.hypot(e.clientX - tap.x, e.clientY - tap.y) > TAP_SLOP_PX) tap = null
      pose.current = first_person_look(pose.current, e.clientX - drag.x, e.clientY - drag.y)
      look.current = { ...drag, x: e.clientX, y: e.clientY }
      apply()
      publish(false)
    }
    const onPointerUp = (e: PointerEvent) => {
      if (look.current?.id === e.pointerId) {
        look.current = null
        publish(true)
      }
      if (tap?.id === e.pointerId) {
        tap = null
        placeAtCrosshair()
      }
    }
    const onPointerCancel = (e: PointerEvent) => {
      if (look.current?.id === e.pointerId) look.current = null
      tap = null
      publish(true)
    }
    const onClick = (e: MouseEvent) => {
      // Clicks that follow a touch are the touch's own.
      if (performance.now() - touchedAt < 600) return
      if (e.button !== 0) return
      placeAtCrosshair()
    }
    const onContextMenu = (e: Event) => e.preventDefault()
    const onBlur = () => {
      if (!locked()) stopAll()
    }
    const onWindowBlur = () => {
      stopAll()
      if (locked()) document.exitPointerLock()
    }
    const onLockChange = () => {
      if (!locked()) stopAll()
      else {
        lockError.current = false
        publish(true)
        latest.current.onLockRefused?.(false)
      }
    }
    const onCommand = (e: Event) => {
      const detail = (e as CustomEvent<FirstPersonCommand>).detail
      if (!detail) return
      switch (detail.action) {
        case 'stop':
          return stopAll()
        case 'reset':
          canvas.focus()
          return resetPose()
        case 'look':
          return toggleLook()
        default:
          if (detail.active === false) return endMove(detail.action)
          canvas.focus()
          return startMove(detail.action)
      }
    }
    const onPlace = () => placeAtCrosshair()

    window.addEventListener('keydown', onKeyDown, true)
    window.addEventListener('keyup', onKeyUp, true)
    window.addEventListener('blur', onWindowBlur)
    document.addEventListener('mousemove', onMouseMove)
    document.addEventListener('pointerlockchange', onLockChange)
    document.addEventListener('pointerlockerror', lockRefused)
    canvas.addEventListener('pointerdown', onPointerDown)
    canvas.addEventListener('pointermove', onPointerMove)
    canvas.addEventListener('pointerup', onPointerUp)
    canvas.addEventListener('pointercancel', onPointerCancel)
    canvas.addEventListener('lostpointercapture', onPointerCancel)
    canvas.addEventListener('click', onClick)
    canvas.addEventListener('contextmenu', onContextMenu)
    canvas.addEventListener('blur', onBlur)
    canvas.addEventListener(FIRST_PERSON_EVENT, onCommand)
    canvas.addEventListener(FIRST_PERSON_PLACE_EVENT, onPlace)
    return () => {
      window.removeEventListener('keydown', onKeyDown, true)
      window.removeEventListener('keyup', onKeyUp, true)
      window.removeEventListener('blur', onWindowBlur)
      document.removeEventListener('mousemove', onMouseMove)
      document.removeEventListener('pointerlockchange', onLockChange)
      document.removeEventListener('pointerlockerror', lockRefused)
      canvas.removeEventListener('pointerdown', onPointerDown)
      canvas.removeEventListener('pointermove', onPointerMove)
      canvas.removeEventListener('pointerup', onPointerUp)
      canvas.removeEventListener('pointercancel', onPointerCancel)
      canvas.removeEventListener('lostpointercapture', onPointerCancel)
      canvas.removeEventListener('click', onClick)
      canvas.removeEventListener('contextmenu', onContextMenu)
      canvas.removeEventListener('blur', onBlur)
      canvas.removeEventListener(FIRST_PERSON_EVENT, onCommand)
      canvas.removeEventListener(FIRST_PERSON_PLACE_EVENT, onPlace)
      heldNow.clear()
      look.current = null
      if (locked()) document.exitPointerLock()
      if (previousTabIndex === null) canvas.removeAttribute('tabindex')
      else canvas.setAttribute('tabindex', previousTabIndex)
      for (const key of DATASET_KEYS) delete canvas.dataset[key]
      latest.current.onAimChange?.(false)
      latest.current.onLockRefused?.(false)
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the handlers read the latest props through refs
  }, [canvas, invalidate])

  const raycaster = useRef(new Raycaster())
  const centre = useRef(new Vector2(0, 0))
  const normal = useRef(new Vector3())
  useFrame((_, delta) => {
    if (held.current.size > 0) {
      pose.current = first_person_move(pose.current, move_input(held.current), delta, fast.current, latest.current.body, latest.current.placements)
      apply()
      publish(false)
    }
    if (!aimDirty.current) return
    aimDirty.current = false
    const next = aimAt()
    const before = aim.current
    aim.current = next
    const { editor: e } = latest.current
    if (e && (e.placing || e.surfacePlacement) && next.position && e.draft) {
      const d = e.draft
      if (d.x !== next.position.x || d.y !== next.position.y || d.z !== next.position.z) e.onDraft?.(next.position)
    }
    const had = hasTarget(before)
    const has = hasTarget(next)
    if (had !== has || before.kind !== next.kind || before.unit?.unitId !== next.unit?.unitId) {
      publish(true)
      latest.current.onAimChange?.(has)
    }
  })

  function hasTarget(a: Aim): boolean {
    const e = latest.current.editor
    if (a.kind === 'none') return false
    if (!e || !(e.placing || e.surfacePlacement)) return true
    return a.position !== null
  }

  function aimAt(): Aim {
    const c = camera.current
    // The aim runs before the frame is drawn, when new meshes have not had their world matrices yet.
    scene.updateMatrixWorld()
    raycaster.current.setFromCamera(centre.current, c)
    const hits = raycaster.current.intersectObjects(scene.children, true)
    const { editor: e, body: b } = latest.current
    for (const hit of hits) {
      const tag = tagOf(hit)
      if (!tag) continue
      const draft = e?.draft ?? null
      let position: Aim['position'] = null
      // The draft's own unit is a target, but nothing lands on itself.
      if (draft && e && (e.placing || e.surfacePlacement) && tag.unit?.unitId !== draft.unitId) {
        const n = hit.face ? normal.current.copy(hit.face.normal).transformDirection(hit.object.matrixWorld) : null
        position = placement_from_hit({
          body: b,
          draft,
          point: hit.point,
          normal: n,
          step: e.step ?? 10,
          support: tag.unit,
          placing: e.placing === true,
          wall: e.wall ?? 0,
        })
      }
      return { kind: tag.floor ? 'floor' : 'cargo', unit: tag.unit, position }
    }
    return { kind: 'none', unit: null, position: null }
  }

  return null
}
