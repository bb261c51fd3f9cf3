// The units drawn one by one, with their edges and pallet contents, the editor's ghost, what the scene's
// pointer handlers are given, and the cursor over a unit.

import { useThree, type ThreeEvent } from '@react-three/fiber'
import { memo, useEffect, useMemo } from 'react'
import type { BufferGeometry as Geometry } from 'three'
import { LineMaterial } from 'three/examples/jsm/lines/LineMaterial.js'
import { LineSegments2 } from 'three/examples/jsm/lines/LineSegments2.js'
import { pallet_interior_boxes } from '../../../engine/core/pallet'
import type { CargoRow, Placement } from '../../../engine/core/model'
import { pallet_part_colour, pallet_part_transform, unit_highlight, unit_transform, type HighlightContext, type UnitTransform } from './batches'
import { OPACITY, SCENE_COLOURS } from './colours'
import { GEOMETRY, LINE_EDGES } from './geometries'

export interface PickHandlers {
  select: (placement: Placement, e: ThreeEvent<MouseEvent>) => void
  /** The pointer moved over a unit. */
  point?: (placement: Placement, e: ThreeEvent<PointerEvent>) => void
  /** A button went down on a unit. */
  press?: (placement: Placement, e: ThreeEvent<PointerEvent>) => void
  /** A press on this unit starts a drag (the pointer reads "grab" over it). */
  draggable?: (placement: Placement) => boolean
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

interface SingleUnitProps {
  placement: Placement
  row: CargoRow
  context: HighlightContext
  pick: PickHandlers
  withContents: boolean
}

/** The same placement member for member: the copies a commit makes of the units it did not move. */
function same_fields(a: Placement, b: Placement): boolean {
  if (a === b) return true
  const keys = Object.keys(a) as (keyof Placement)[]
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key])
}

// A commit hands the scene a new plan whose placements are all copies: a unit is drawn again only when its
// own placement changed in value, or its row, highlight or handlers did.
const same_unit = (a: SingleUnitProps, b: SingleUnitProps) =>
  a.row === b.row && a.context === b.context && a.pick === b.pick && a.withContents === b.withContents && same_fields(a.placement, b.placement)

export const SingleUnit = memo(function SingleUnit({ placement, row, context, pick, withContents }: SingleUnitProps) {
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
}, same_unit)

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

export function hover(e: ThreeEvent<PointerEvent>) {
  e.stopPropagation()
  setCursor(e, 'pointer')
}

function grab(e: ThreeEvent<PointerEvent>) {
  e.stopPropagation()
  setCursor(e, 'grab')
}

export function unhover(e: ThreeEvent<PointerEvent>) {
  setCursor(e, '')
}

/** Puts the cursor back when the view closes. */
export function Cursor() {
  const canvas = useThree((s) => s.gl.domElement)
  useEffect(() => () => void (canvas.style.cursor = ''), [canvas])
  return null
}
