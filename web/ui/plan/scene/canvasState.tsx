// What the canvas tells the outside (its dataset keys), when the shadow map is drawn again, and what a
// closing canvas gives back.

import { useThree } from '@react-three/fiber'
import { useEffect, useLayoutEffect } from 'react'
import type { Placement } from '../../../engine/core/model'
import type { BatchPlan } from './batches'
import { release_shared_geometries } from './geometries'
import { follow_gl_objects } from './glObjects'

export function DatasetKeys({ mode, visibleUnits, labelCount }: { mode: 'instanced' | 'individual'; visibleUnits: number; labelCount: number }) {
  const canvas = useThree((s) => s.gl.domElement)
  useLayoutEffect(() => {
    canvas.dataset.cargoRenderMode = mode
    canvas.dataset.cargoVisibleUnits = String(visibleUnits)
    canvas.dataset.cargoLabelCount = String(labelCount)
  }, [canvas, mode, visibleUnits, labelCount])
  return null
}

interface DrawnContent {
  placements: readonly Placement[]
  batches: BatchPlan | null
  selected: string | null
  selectedCargo: string | null
}

/** The shadow map is not redrawn per frame; any change of what is drawn asks for one redraw. */
export function ShadowRefresh({ placements, batches, selected, selectedCargo }: DrawnContent) {
  const gl = useThree((s) => s.gl)
  const invalidate = useThree((s) => s.invalidate)
  useLayoutEffect(() => {
    gl.shadowMap.needsUpdate = true
    invalidate()
  }, [gl, invalidate, placements, batches, selected, selectedCargo])
  return null
}

/**
 * Gives back, when a canvas goes, what its context holds beyond what the renderer's own teardown frees:
 * every GL object it made (the scene's own disposal comes only after the context is lost), the page-wide
 * geometries it drew, and the drawing buffer. A lost context may keep its buffers (a window-sized picture,
 * kept for reading back, with its multisampled copy) until the context is collected, which can be long
 * after the view closed; shrunk to one pixel first, it keeps nearly nothing. Opening and closing the
 * editor again and again otherwise filled the web view's memory.
 */
export function ReleaseCanvasResources() {
  const gl = useThree((s) => s.gl)
  // Followed from the first commit on, before the first frame makes the scene's objects.
  useLayoutEffect(() => {
    const objects = follow_gl_objects(gl.getContext())
    return () => objects.release()
  }, [gl])
  useEffect(
    () => () => {
      release_shared_geometries()
      gl.setPixelRatio(1)
      gl.setSize(1, 1, false)
    },
    [gl],
  )
  return null
}
