// The first-person view: a perspective camera at eye height that walks into the container without
// passing through the cargo, and aims with a crosshair whose target alone a click selects or places on.
// Frames are drawn only while something moves; the aim is computed again only when something it depends
// on changed.

import { useFrame, useThree } from '@react-three/fiber'
import { useEffect, useLayoutEffect, useRef, useState, type MutableRefObject } from 'react'
import { PerspectiveCamera } from 'three'
import type { Equipment, Placement } from '../../../engine/core/model'
import { first_person_move, move_input, type FirstPersonCommand } from './firstPerson'
import { CrosshairAimer, has_target } from './firstPersonAim'
import { FirstPersonWalker } from './firstPersonWalker'
import type { SceneEditor } from './Scene'
import { useFirstPersonInput, type RigLatest } from './useFirstPersonInput'

interface Props {
  body: Equipment
  placements: readonly Placement[]
  zoom: number
  editor: SceneEditor | undefined
  onSelect: (placement: Placement | null) => void
  onAimChange?: ((aimed: boolean) => void) | undefined
  /** Told when the system refuses the pointer lock, and when a later lock is granted or the view is left. */
  onLockRefused?: ((refused: boolean) => void) | undefined
  /** Told when the pointer is locked to the view or released. */
  onLockChange?: ((locked: boolean) => void) | undefined
  /** Where the rig puts its camera reset for the scene's commands while it lasts. */
  resetRef: MutableRefObject<(() => void) | null>
  /** Where the rig takes the on-screen controls' commands while it lasts. */
  commandRef: MutableRefObject<((command: FirstPersonCommand) => void) | null>
}

export function FirstPersonRig({ body, placements, zoom, editor, onSelect, onAimChange, onLockRefused, onLockChange, resetRef, commandRef }: Props) {
  const set = useThree((s) => s.set)
  const get = useThree((s) => s.get)
  const scene = useThree((s) => s.scene)
  const canvas = useThree((s) => s.gl.domElement)
  const invalidate = useThree((s) => s.invalidate)
  const size = useThree((s) => s.size)
  const [walker] = useState(() => new FirstPersonWalker(canvas, new PerspectiveCamera(70, 1, 0.02, 150), invalidate, body))
  const [aimer] = useState(() => new CrosshairAimer())
  const latest = useRef<RigLatest>({ body, placements, editor, onSelect, onAimChange, onLockRefused, onLockChange })
  latest.current = { body, placements, editor, onSelect, onAimChange, onLockRefused, onLockChange }

  // The perspective camera replaces the orbit camera while the view lasts.
  useLayoutEffect(() => {
    const previous = get().camera
    set({ camera: walker.camera })
    return () => set({ camera: previous })
  }, [get, set, walker])

  useLayoutEffect(() => {
    walker.camera.aspect = size.width / Math.max(1, size.height)
    walker.camera.zoom = zoom
    walker.camera.updateProjectionMatrix()
    invalidate()
  }, [walker, size.width, size.height, zoom, invalidate])

  // The body counts by its measures: a new record of the same size keeps the walker where it stands.
  const { length, width, height } = body
  useLayoutEffect(() => walker.resetPose({ length, width, height }), [walker, length, width, height])

  useLayoutEffect(() => {
    const reset = () => walker.resetPose(latest.current.body)
    resetRef.current = reset
    return () => {
      if (resetRef.current === reset) resetRef.current = null
    }
  }, [walker, resetRef])

  useEffect(() => {
    walker.aimDirty = true
    invalidate()
  }, [walker, placements, editor?.placing, editor?.surfacePlacement, editor?.step, editor?.draft?.unitId, editor?.draft?.length, editor?.draft?.width, editor?.draft?.height, editor?.draft?.orientationCode, editor?.draft?.cylinderAxis, invalidate])

  useFirstPersonInput(walker, latest, commandRef)

  useFrame((_, delta) => {
    const { editor: e, body: b, placements: units } = latest.current
    if (walker.held.size > 0) {
      walker.pose = first_person_move(walker.pose, move_input(walker.held), delta, walker.fast, b, units)
      walker.apply()
      walker.publish(false)
    }
    if (!walker.aimDirty) return
    walker.aimDirty = false
    const before = walker.aim
    const next = aimer.aim(scene, walker.camera, e, b)
    walker.aim = next
    if (e && (e.placing || e.surfacePlacement) && next.position && e.draft) {
      const d = e.draft
      if (d.x !== next.position.x || d.y !== next.position.y || d.z !== next.position.z) e.onDraft?.(next.position)
    }
    const had = has_target(before, e)
    const has = has_target(next, e)
    if (had !== has || before.kind !== next.kind || before.unit?.unitId !== next.unit?.unitId) {
      walker.publish(true)
      latest.current.onAimChange?.(has)
    }
  })

  return null
}
