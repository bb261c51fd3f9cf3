// Units drawn as instanced batches: one draw call per batch, plus one for all of its edges.

import { useThree, type ThreeEvent } from '@react-three/fiber'
import { useEffect, useLayoutEffect, useMemo } from 'react'
import { BufferAttribute, BufferGeometry, Color, Euler, InstancedMesh, LineBasicMaterial, LineSegments, Matrix4, MeshStandardMaterial, Quaternion, Vector3 } from 'three'
import type { InstanceBatch, UnitTransform } from './batches'
import { SCENE_COLOURS } from './colours'
import { EDGES, GEOMETRY } from './geometries'
import { hover, unhover, type PickHandlers } from './units'

const matrix = new Matrix4()
const quaternion = new Quaternion()
const euler = new Euler()
const position = new Vector3()
const scale = new Vector3()
const colour = new Color()
const point = new Vector3()

function compose(t: UnitTransform): Matrix4 {
  position.set(...t.position)
  quaternion.setFromEuler(euler.set(...t.rotation))
  scale.set(...t.scale)
  return matrix.compose(position, quaternion, scale)
}

export function batchMaterial(opacity: number, shell: boolean, roughness: number): MeshStandardMaterial {
  return new MeshStandardMaterial({
    roughness,
    metalness: 0,
    transparent: opacity < 1,
    opacity,
    depthWrite: !shell,
  })
}

export function edgeMaterial(opacity: number, interactive: boolean): LineBasicMaterial {
  return new LineBasicMaterial({
    color: interactive ? SCENE_COLOURS.edge : SCENE_COLOURS.palletContentEdge,
    transparent: true,
    // A one-pixel line at full strength reads heavier than the drawn 0.6 px edges of single units.
    opacity: opacity < 1 ? opacity : 0.55,
    depthWrite: false,
  })
}

/** Every edge of every item of a batch in one line geometry, so the edges cost one draw call too. */
function batchEdges(batch: InstanceBatch): BufferGeometry {
  const base = EDGES[batch.shape].getAttribute('position')
  const out = new Float32Array(batch.items.length * base.count * 3)
  let o = 0
  for (const item of batch.items) {
    const m = compose(item)
    for (let i = 0; i < base.count; i++) {
      point.fromBufferAttribute(base, i).applyMatrix4(m)
      out[o++] = point.x
      out[o++] = point.y
      out[o++] = point.z
    }
  }
  const geometry = new BufferGeometry()
  geometry.setAttribute('position', new BufferAttribute(out, 3))
  geometry.computeBoundingSphere()
  return geometry
}

function Batch({ batch, pick }: { batch: InstanceBatch; pick: PickHandlers }) {
  const invalidate = useThree((s) => s.invalidate)
  const mesh = useMemo(() => {
    const material = batchMaterial(batch.opacity, batch.shell, batch.interactive ? 0.7 : 0.8)
    const m = new InstancedMesh(GEOMETRY[batch.shape], material, batch.capacity)
    m.castShadow = !batch.shell
    m.receiveShadow = !batch.shell
    if (batch.shell) m.renderOrder = 2
    return m
    // A new mesh only when the buffers must grow or the material's kind changes.
  }, [batch.shape, batch.opacity, batch.shell, batch.interactive, batch.capacity])

  useLayoutEffect(() => {
    // The first-person aim finds the unit of an instance through this.
    mesh.userData.items = batch.interactive ? batch.items : undefined
    batch.items.forEach((item, i) => {
      mesh.setMatrixAt(i, compose(item))
      mesh.setColorAt(i, colour.set(item.colour))
    })
    mesh.count = batch.items.length
    mesh.instanceMatrix.needsUpdate = true
    if (mesh.instanceColor) mesh.instanceColor.needsUpdate = true
    mesh.computeBoundingBox()
    mesh.computeBoundingSphere()
    invalidate()
  }, [batch, mesh, invalidate])

  const edges = useMemo(() => {
    if (batch.shell) return null
    const line = new LineSegments(
      batchEdges(batch),
      edgeMaterial(batch.opacity, batch.interactive),
    )
    line.raycast = () => {}
    return line
  }, [batch])

  useEffect(
    () => () => {
      mesh.dispose()
      ;(mesh.material as MeshStandardMaterial).dispose()
    },
    [mesh],
  )
  useEffect(
    () => () => {
      edges?.geometry.dispose()
      ;(edges?.material as LineBasicMaterial | undefined)?.dispose()
    },
    [edges],
  )

  const onClick = batch.interactive
    ? (e: ThreeEvent<MouseEvent>) => {
        const item = e.instanceId === undefined ? undefined : batch.items[e.instanceId]
        if (item?.placement) pick.select(item.placement, e)
      }
    : undefined
  const onPointerMove =
    batch.interactive && pick.point
      ? (e: ThreeEvent<PointerEvent>) => {
          const item = e.instanceId === undefined ? undefined : batch.items[e.instanceId]
          if (item?.placement) pick.point?.(item.placement, e)
        }
      : undefined
  return (
    <>
      <primitive object={mesh} onClick={onClick} onPointerMove={onPointerMove} onPointerOver={batch.interactive ? hover : undefined} onPointerOut={batch.interactive ? unhover : undefined} raycast={batch.interactive ? InstancedMesh.prototype.raycast : () => {}} />
      {edges && <primitive object={edges} />}
    </>
  )
}

export function InstancedUnits({ batches, pick }: { batches: readonly InstanceBatch[]; pick: PickHandlers }) {
  return (
    <>
      {batches.map((b) => (
        <Batch key={b.key} batch={b} pick={pick} />
      ))}
    </>
  )
}

