// The orthographic orbit camera: put back on every change of view and on a reset, zoomed to fit the
// container, and moved by orbit controls that ask for a frame only while something moves.

import { useFrame, useThree } from '@react-three/fiber'
import { useCallback, useEffect, useLayoutEffect, useMemo, type MutableRefObject } from 'react'
import { MOUSE, OrthographicCamera, TOUCH } from 'three'
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js'
import type { Equipment, ViewKind } from '../../../engine/core/model'
import { MAX_CAMERA_ZOOM, MAX_POLAR_ANGLE, MIN_CAMERA_ZOOM, camera_pose, fit_zoom, orbit_view } from './views'

interface Props {
  view: ViewKind
  zoom: number
  body: Pick<Equipment, 'length' | 'width' | 'height'>
  editing: boolean
  /** Off while a unit is dragged. */
  enabled?: boolean
  /** Where the rig puts its camera reset for the scene's commands while it lasts. */
  resetRef: MutableRefObject<(() => void) | null>
}

export function CameraRig({ view, zoom, body, editing, enabled = true, resetRef }: Props) {
  const camera = useThree((s) => s.camera)
  const domElement = useThree((s) => s.gl.domElement)
  const invalidate = useThree((s) => s.invalidate)
  const width = useThree((s) => s.size.width)
  const height = useThree((s) => s.size.height)
  const controls = useMemo(() => new OrbitControls(camera, domElement), [camera, domElement])
  const orbit = orbit_view(view)
  // The body counts by its measures, not by its identity.
  const { length: bodyLength, width: bodyWidth, height: bodyHeight } = body

  useEffect(() => {
    const changed = () => invalidate()
    controls.addEventListener('change', changed)
    // The controls listen for Ctrl on the canvas's root node, the document, and look that node up again
    // when disposed; by then the view has left the page and its root is the canvas itself, so the
    // document would keep both listeners, and with them the controls, the canvas and its WebGL context,
    // for every view ever closed. They are taken off the node they were put on.
    const root = domElement.getRootNode()
    const keys = controls as unknown as { _interceptControlDown?: EventListener; _interceptControlUp?: EventListener }
    return () => {
      controls.removeEventListener('change', changed)
      controls.dispose()
      for (const [type, listener] of [
        ['keydown', keys._interceptControlDown],
        ['keyup', keys._interceptControlUp],
      ] as const) {
        if (listener) root.removeEventListener(type, listener, { capture: true })
      }
    }
  }, [controls, domElement, invalidate])

  useEffect(() => {
    controls.enableDamping = true
    controls.dampingFactor = 0.12
    controls.minZoom = MIN_CAMERA_ZOOM
    controls.maxZoom = MAX_CAMERA_ZOOM
    controls.maxPolarAngle = MAX_POLAR_ANGLE
    // The editor keeps the left button for its own gestures.
    controls.mouseButtons = editing
      ? { LEFT: null as unknown as MOUSE, MIDDLE: MOUSE.PAN, RIGHT: MOUSE.ROTATE }
      : { LEFT: MOUSE.ROTATE, MIDDLE: MOUSE.DOLLY, RIGHT: MOUSE.PAN }
    controls.touches = editing ? { ONE: TOUCH.PAN, TWO: TOUCH.DOLLY_ROTATE } : { ONE: TOUCH.ROTATE, TWO: TOUCH.DOLLY_PAN }
  }, [controls, editing])

  useEffect(() => {
    controls.enabled = enabled
  }, [controls, enabled])

  const place = useCallback(() => {
    const pose = camera_pose(orbit, { length: bodyLength, width: bodyWidth, height: bodyHeight })
    camera.position.set(...pose.position)
    camera.up.set(0, 1, 0)
    controls.target.set(...pose.target)
    camera.lookAt(controls.target)
    controls.update()
    invalidate()
  }, [orbit, bodyLength, bodyWidth, bodyHeight, camera, controls, invalidate])

  const fit = useCallback(() => {
    if (!(camera instanceof OrthographicCamera) || width === 0 || height === 0) return
    const fitted = fit_zoom(orbit, { length: bodyLength, width: bodyWidth, height: bodyHeight }, width, height, zoom)
    camera.zoom = Math.min(MAX_CAMERA_ZOOM, Math.max(MIN_CAMERA_ZOOM, fitted))
    camera.updateProjectionMatrix()
    invalidate()
  }, [orbit, zoom, width, height, bodyLength, bodyWidth, bodyHeight, camera, invalidate])

  useLayoutEffect(() => place(), [place])
  useLayoutEffect(() => fit(), [fit])
  useLayoutEffect(() => {
    const reset = () => {
      place()
      fit()
    }
    resetRef.current = reset
    return () => {
      if (resetRef.current === reset) resetRef.current = null
    }
  }, [resetRef, place, fit])

  // Damping keeps the camera moving for a few frames after the pointer lets go; update() asks for them.
  useFrame(() => {
    controls.update()
  })
  return null
}
