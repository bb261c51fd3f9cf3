// What the canvas tells the outside (its dataset keys) and when the shadow map is drawn again.

import { useThree } from '@react-three/fiber'
import { useLayoutEffect } from 'react'

export function DatasetKeys({ mode, visibleUnits, labelCount }: { mode: 'instanced' | 'individual'; visibleUnits: number; labelCount: number }) {
  const canvas = useThree((s) => s.gl.domElement)
  useLayoutEffect(() => {
    canvas.dataset.cargoRenderMode = mode
    canvas.dataset.cargoVisibleUnits = String(visibleUnits)
    canvas.dataset.cargoLabelCount = String(labelCount)
  }, [canvas, mode, visibleUnits, labelCount])
  return null
}

/** The shadow map is not redrawn per frame; any change of what is drawn asks for one redraw. */
export function ShadowRefresh({ deps }: { deps: readonly unknown[] }) {
  const gl = useThree((s) => s.gl)
  const invalidate = useThree((s) => s.invalidate)
  useLayoutEffect(() => {
    gl.shadowMap.needsUpdate = true
    invalidate()
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [gl, invalidate, ...deps])
  return null
}
