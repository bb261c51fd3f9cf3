// Compiles the shader programs of the batches before any plan needs them. A software renderer takes
// a second or more for them, which would otherwise fall on the first frame after a plan arrives.
// Three.js shares a program between materials of equal parameters, so one hidden instance of each
// kind of batch, drawn for one frame, is enough.

import { useFrame, useThree } from '@react-three/fiber'
import { useLayoutEffect, useRef } from 'react'
import { BufferGeometry, Color, Group, InstancedMesh, LineBasicMaterial, LineSegments, Matrix4 } from 'three'
import { OPACITY } from './colours'
import { GEOMETRY, note_shared_lookup } from './geometries'
import { batchMaterial, edgeMaterial } from './InstancedUnits'

export function ShaderWarmup() {
  const scene = useThree((s) => s.scene)
  const gl = useThree((s) => s.gl)
  const invalidate = useThree((s) => s.invalidate)
  const group = useRef<Group | null>(null)
  const frames = useRef(0)

  useLayoutEffect(() => {
    const g = new Group()
    const hidden = new Matrix4().makeScale(0.001, 0.001, 0.001).setPosition(0, -1, 0)
    for (const shape of ['box', 'cylinder'] as const)
      for (const [opacity, shell] of [
        [OPACITY.unitInBatch, false],
        [OPACITY.muted, false],
        [OPACITY.palletShell, true],
      ] as const) {
        const mesh = new InstancedMesh(GEOMETRY[shape], batchMaterial(opacity, shell, 0.7), 1)
        mesh.setMatrixAt(0, hidden)
        mesh.setColorAt(0, new Color('#ffffff'))
        mesh.castShadow = !shell
        mesh.receiveShadow = !shell
        mesh.frustumCulled = false
        // Once drawn, a standard material holds the lookup texture the closing canvas must let go of.
        mesh.onAfterRender = (renderer, _scene, _camera, _geometry, material) => note_shared_lookup(renderer, material)
        g.add(mesh)
      }
    for (const material of [edgeMaterial(1, true), edgeMaterial(OPACITY.muted, true)]) {
      const line = new LineSegments(new BufferGeometry().setFromPoints([]), material as LineBasicMaterial)
      line.frustumCulled = false
      g.add(line)
    }
    scene.add(g)
    group.current = g
    gl.shadowMap.needsUpdate = true
    invalidate()
    return () => {
      scene.remove(g)
      g.traverse((o) => {
        if (o instanceof InstancedMesh) {
          o.dispose()
          ;(o.material as { dispose(): void }).dispose()
        } else if (o instanceof LineSegments) {
          o.geometry.dispose()
          ;(o.material as { dispose(): void }).dispose()
        }
      })
    }
  }, [scene, gl, invalidate])

  useFrame(() => {
    frames.current += 1
    if (frames.current === 2 && group.current) {
      group.current.visible = false
    }
  })
  return null
}
