// The units of the scene: instanced batches (one draw call each, plus one for their edges) and units
// drawn one by one with their edges and pallet contents.

import { useThree, type ThreeEvent } from '@react-three/fiber'
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react'
import {
  BoxGeometry,
  BufferAttribute,
  BufferGeometry,
  Color,
  CylinderGeometry,
  EdgesGeometry,
  Euler,
  InstancedMesh,
  LineBasicMaterial,
  LineSegments,
  Matrix4,
  MeshStandardMaterial,
  Quaternion,
  Sprite,
  Vector3,
  type BufferGeometry as Geometry,
} from 'three'
import { LineMaterial } from 'three/examples/jsm/lines/LineMaterial.js'
import { LineSegments2 } from 'three/examples/jsm/lines/LineSegments2.js'
import { LineSegmentsGeometry } from 'three/examples/jsm/lines/LineSegmentsGeometry.js'
import type { CargoRow, Placement } from '../../../engine/core/model'
import { pallet_interior_boxes } from '../../../engine/core/pallet'
import { pallet_part_colour, pallet_part_transform, unit_highlight, unit_transform, type HighlightContext, type InstanceBatch, type UnitTransform } from './batches'
import { EDGE_ANGLE_DEGREES, OPACITY, SCENE_COLOURS } from './colours'

export interface PickHandlers {
  select: (placement: Placement, e: ThreeEvent<MouseEvent>) => void
  /** The pointer moved over a unit. */
  point?: (placement: Placement, e: ThreeEvent<PointerEvent>) => void
  /** A button went down on a unit. */
  press?: (placement: Placement, e: ThreeEvent<PointerEvent>) => void
  /** A press on this unit starts a drag (the pointer reads "grab" over it). */
  draggable?: (placement: Placement) => boolean
}

// One geometry per shape for the whole page; every unit scales it.
const GEOMETRY = {
  box: new BoxGeometry(1, 1, 1),
  cylinder: new CylinderGeometry(0.5, 0.5, 1, 32, 1),
}
const EDGES = {
  box: new EdgesGeometry(GEOMETRY.box, EDGE_ANGLE_DEGREES),
  cylinder: new EdgesGeometry(GEOMETRY.cylinder, EDGE_ANGLE_DEGREES),
}
const LINE_EDGES = {
  box: new LineSegmentsGeometry().fromEdgesGeometry(EDGES.box),
  cylinder: new LineSegmentsGeometry().fromEdgesGeometry(EDGES.cylinder),
}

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

export const BATCH_GEOMETRY = GEOMETRY

// The one quad three.js gives every sprite (the labels).
const SPRITE_GEOMETRY = new Sprite().geometry

/**
 * Gives back, when a canvas goes, what its context holds beyond what the renderer's own teardown frees.
 * The page-wide geometries (ours and the labels' quad): a renderer that drew one listens on it until the
 * geometry is disposed, so every closed view would stay reachable from these module-level objects with
 * its whole renderer and its context; a renderer that still draws them uploads them again on its next frame. And the drawing
 * buffer: a lost context may keep its buffers (a window-sized picture, kept for reading back, with its
 * multisampled copy) until the context is collected, which can be long after the view closed; shrunk to
 * one pixel first, it keeps nearly nothing. Opening and closing the editor again and again otherwise
 * filled the web view's memory.
 */
export function ReleaseCanvasResources() {
  const gl = useThree((s) => s.gl)
  useEffect(
    () => () => {
      for (const set of [GEOMETRY, EDGES, LINE_EDGES]) for (const geometry of Object.values(set)) geometry.dispose()
      SPRITE_GEOMETRY.dispose()
      gl.setPixelRatio(1)
      gl.setSize(1, 1, false)
    },
    [gl],
  )
  return null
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

function Edges({ shape, colour, width }: { shape: 'box' | 'cylinder'; colour: string; width: number }) {
  const line = useMemo(() => {
    const l = new LineSegments2(LINE_EDGES[shape], new LineMaterial({ color: colour, linewidth: width }))
    l.raycast = () => {}
    return l
  }, [shape, colour, width])
  useEffect(() => () => line.material.dispose(), [line])
  return <primitive object={line} />
}

function Part({ transform, colour, opacity, edge }: { transform: UnitTransform; colour: string; opacity: number; edge: string }) {
  return (
    <mesh position={transform.position} scale={transform.scale} castShadow receiveShadow raycast={() => null} geometry={GEOMETRY.box}>
      <meshStandardMaterial color={colour} roughness={0.8} transparent={opacity < 1} opacity={opacity} />
      <Edges shape="box" colour={edge} width={0.6} />
    </mesh>
  )
}

export function SingleUnit({ placement, row, context, pick, withContents }: { placement: Placement; row: CargoRow; context: HighlightContext; pick: PickHandlers; withContents: boolean }) {
  const t = unit_transform(placement, row)
  const { selected, muted } = unit_highlight(placement, context)
  const shell = row.pallet !== undefined
  const opacity = shell ? OPACITY.palletShell : muted ? OPACITY.muted : OPACITY.unit
  const parts = useMemo(() => (withContents && row.pallet ? pallet_interior_boxes(row, placement) : []), [withContents, row, placement])
  const partOpacity = muted ? OPACITY.muted : OPACITY.palletDeck
  const geometry: Geometry = GEOMETRY[row.shape]
  return (
    <>
      <mesh
        position={t.position}
        rotation={t.rotation}
        scale={t.scale}
        geometry={geometry}
        castShadow={!shell}
        receiveShadow={!shell}
        renderOrder={shell ? 2 : 0}
        userData={{ placement }}
        onClick={(e) => pick.select(placement, e)}
        onPointerMove={pick.point ? (e) => pick.point?.(placement, e) : undefined}
        onPointerDown={pick.press ? (e) => pick.press?.(placement, e) : undefined}
        onPointerOver={pick.draggable?.(placement) ? grab : hover}
        onPointerOut={unhover}
      >
        <meshStandardMaterial color={selected ? SCENE_COLOURS.selectedUnit : row.color} roughness={0.7} transparent={opacity < 1} opacity={opacity} depthWrite={!shell} />
        {!shell && <Edges shape={row.shape} colour={selected ? SCENE_COLOURS.edgeSelected : SCENE_COLOURS.edge} width={selected ? 2 : 0.6} />}
      </mesh>
      {parts.map((part, i) => (
        <Part
          key={i}
          transform={pallet_part_transform(part)}
          colour={pallet_part_colour(part)}
          opacity={partOpacity}
          edge={selected ? SCENE_COLOURS.palletContentEdgeSelected : SCENE_COLOURS.palletContentEdge}
        />
      ))}
    </>
  )
}

/** The edited unit where the draft stands: drawn over everything, green when valid, red when not. */
export function Ghost({ placement, row, valid, onPress }: { placement: Placement; row: CargoRow; valid: boolean; onPress?: ((e: ThreeEvent<PointerEvent>) => void) | undefined }) {
  const t = unit_transform(placement, row)
  // A ghost that can be dragged takes the pointer; one that only shows where a unit goes does not.
  const pointer = onPress ? { onPointerDown: onPress, onPointerOver: grab, onPointerOut: unhover } : { raycast: () => null }
  return (
    <mesh position={t.position} rotation={t.rotation} scale={t.scale} geometry={GEOMETRY[row.shape]} renderOrder={10} userData={{ ghost: true }} {...pointer}>
      <meshStandardMaterial color={valid ? SCENE_COLOURS.ghostValid : SCENE_COLOURS.ghostInvalid} transparent opacity={OPACITY.ghost} depthTest={false} depthWrite={false} roughness={0.7} />
      <Edges shape={row.shape} colour={valid ? SCENE_COLOURS.edgeGhostValid : SCENE_COLOURS.edgeGhostInvalid} width={2} />
    </mesh>
  )
}

// The pointer over a unit: "pointer" where a click selects, "grab" where a press drags. A running drag
// keeps its "grabbing" until it ends, whatever the pointer passes over.
function setCursor(e: ThreeEvent<PointerEvent>, cursor: string) {
  const canvas = (e.nativeEvent.target as HTMLElement | null) ?? null
  if (canvas && canvas.style.cursor !== 'grabbing') canvas.style.cursor = cursor
}

function hover(e: ThreeEvent<PointerEvent>) {
  e.stopPropagation()
  setCursor(e, 'pointer')
}

function grab(e: ThreeEvent<PointerEvent>) {
  e.stopPropagation()
  setCursor(e, 'grab')
}

function unhover(e: ThreeEvent<PointerEvent>) {
  setCursor(e, '')
}

/** Puts the cursor back when the view closes. */
export function Cursor() {
  const canvas = useThree((s) => s.gl.domElement)
  useEffect(() => () => void (canvas.style.cursor = ''), [canvas])
  return null
}
