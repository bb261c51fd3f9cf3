// The stage every view stands on: lights, ground and grid, the container floor with its strips, the
// body outline and the two see-through walls, and the dimension and door labels.

import { useThree, type ThreeEvent } from '@react-three/fiber'
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react'
import { BoxGeometry, BufferAttribute, BufferGeometry, EdgesGeometry, LineBasicMaterial, LineSegments, type DirectionalLight } from 'three'
import { LineSegments2 } from 'three/examples/jsm/lines/LineSegments2.js'
import { LineSegmentsGeometry } from 'three/examples/jsm/lines/LineSegmentsGeometry.js'
import { LineMaterial } from 'three/examples/jsm/lines/LineMaterial.js'
import type { Equipment } from '../../../engine/core/model'
import type { UnitSystem } from '../../../engine/core/units'
import { useMeasurements } from '../../kit/measurements'
import { SCENE_COLOURS } from './colours'
import { TextLabel } from './SceneLabels'
import { editor_grid } from './editorGrid'
import { GROUND_Y, shadow_frame, SHADOW_NORMAL_BIAS_M, SUN_POSITION } from './shadowFrame'

const STRIP_SPACING_M = 0.28
const STRIP_SIZE_M = 0.008

interface Props {
  body: Equipment
  measure: boolean
  editing: boolean
  firstPerson: boolean
  unitSystem?: UnitSystem
  onFloorClick: (e: ThreeEvent<MouseEvent>) => void
  onFloorPointerMove?: ((e: ThreeEvent<PointerEvent>) => void) | undefined
  /** The editor's grid step, cm. */
  gridStep?: number | undefined
}

/** The editor grid, 1.2 cm above the floor top: one line set for the major lines and one for the rest. */
function EditorGrid({ length, width, step, system }: { length: number; width: number; step: number; system: UnitSystem }) {
  const lines = useMemo(() => {
    const grid = editor_grid({ length, width }, step, system)
    const sets = { major: [] as number[], minor: [] as number[] }
    const y = 0.012
    const l = length / 100
    const w = width / 100
    for (const line of grid.across) (line.major ? sets.major : sets.minor).push(line.at / 100 - l / 2, y, -w / 2, line.at / 100 - l / 2, y, w / 2)
    for (const line of grid.along) (line.major ? sets.major : sets.minor).push(-l / 2, y, line.at / 100 - w / 2, l / 2, y, line.at / 100 - w / 2)
    const build = (points: number[], colour: string, opacity: number) => {
      const geometry = new BufferGeometry()
      geometry.setAttribute('position', new BufferAttribute(new Float32Array(points), 3))
      const segments = new LineSegments(geometry, new LineBasicMaterial({ color: colour, transparent: true, opacity, depthWrite: false }))
      segments.raycast = () => {}
      return segments
    }
    return [build(sets.major, SCENE_COLOURS.editorGridMajor, 0.8), build(sets.minor, SCENE_COLOURS.editorGridMinor, 0.45)]
  }, [length, width, step, system])
  useEffect(
    () => () => {
      for (const line of lines) {
        line.geometry.dispose()
        ;(line.material as LineBasicMaterial).dispose()
      }
    },
    [lines],
  )
  return (
    <>
      {lines.map((line, i) => (
        <primitive key={i} object={line} />
      ))}
    </>
  )
}

function Outline({ size, position, colour, width }: { size: [number, number, number]; position: [number, number, number]; colour: string; width: number }) {
  // A new array of the same size must not rebuild the outline.
  const [sx, sy, sz] = size
  const line = useMemo(() => {
    const edges = new EdgesGeometry(new BoxGeometry(sx, sy, sz))
    const geometry = new LineSegmentsGeometry().fromEdgesGeometry(edges)
    edges.dispose()
    return new LineSegments2(geometry, new LineMaterial({ color: colour, linewidth: width }))
  }, [sx, sy, sz, colour, width])
  // A primitive is not disposed for us.
  useEffect(
    () => () => {
      line.geometry.dispose()
      line.material.dispose()
    },
    [line],
  )
  return <primitive object={line} position={position} raycast={() => null} />
}

export function Stage({ body, measure, editing, firstPerson, unitSystem, onFloorClick, onFloorPointerMove, gridStep }: Props) {
  const m = useMeasurements(unitSystem)
  const l = body.length / 100
  const w = body.width / 100
  const h = body.height / 100
  const strips = useMemo(() => {
    const xs: number[] = []
    for (let x = STRIP_SPACING_M / 2; x < l; x += STRIP_SPACING_M) xs.push(x - l / 2)
    return xs
  }, [l])
  const opaque = firstPerson
  const shadow = useMemo(() => shadow_frame(l, w, h), [l, w, h])
  const sun = useRef<DirectionalLight>(null)
  const gl = useThree((s) => s.gl)
  // The light's camera takes new bounds only with a new projection, and the map is drawn again for them.
  useLayoutEffect(() => {
    sun.current?.shadow.camera.updateProjectionMatrix()
    gl.shadowMap.needsUpdate = true
  }, [gl, shadow])
  return (
    <>
      <ambientLight intensity={2.1} />
      <directionalLight
        ref={sun}
        position={SUN_POSITION}
        intensity={2.4}
        castShadow
        shadow-mapSize={[2048, 2048]}
        shadow-bias={shadow.bias}
        shadow-normalBias={SHADOW_NORMAL_BIAS_M}
        shadow-camera-left={-shadow.half}
        shadow-camera-right={shadow.half}
        shadow-camera-top={shadow.half}
        shadow-camera-bottom={-shadow.half}
        shadow-camera-near={shadow.near}
        shadow-camera-far={shadow.far}
      />
      <mesh rotation={[-Math.PI / 2, 0, 0]} position={[0, GROUND_Y, 0]} receiveShadow raycast={() => null}>
        <planeGeometry args={[200, 200]} />
        <meshStandardMaterial color={SCENE_COLOURS.ground} roughness={1} />
      </mesh>
      <gridHelper args={[50, 100, SCENE_COLOURS.gridMajor, SCENE_COLOURS.gridMinor]} position={[0, -0.05, 0]} raycast={() => null} />

      <mesh position={[0, -0.025, 0]} receiveShadow onClick={onFloorClick} onPointerMove={onFloorPointerMove} userData={{ floor: true }}>
        <boxGeometry args={[l + 0.07, 0.05, w + 0.07]} />
        <meshStandardMaterial color={editing ? SCENE_COLOURS.floorEditor : SCENE_COLOURS.floor} roughness={0.85} />
      </mesh>
      <Outline size={[l + 0.07, 0.05, w + 0.07]} position={[0, -0.025, 0]} colour={SCENE_COLOURS.floorOutline} width={1} />
      {editing && <EditorGrid length={body.length} width={body.width} step={gridStep ?? 10} system={m.system} />}
      {!editing &&
        strips.map((x) => (
          <mesh key={x} position={[x, 0.004, 0]} receiveShadow raycast={() => null}>
            <boxGeometry args={[STRIP_SIZE_M, STRIP_SIZE_M, w]} />
            <meshStandardMaterial color={SCENE_COLOURS.floorStrip} roughness={0.9} />
          </mesh>
        ))}

      <Outline size={[l, h, w]} position={[0, h / 2, 0]} colour={SCENE_COLOURS.bodyOutline} width={1.2} />
      <mesh position={[-l / 2 - 0.01, h / 2, 0]} raycast={() => null} receiveShadow={opaque}>
        <boxGeometry args={[0.02, h, w]} />
        <meshStandardMaterial color={SCENE_COLOURS.closedEndWall} transparent={!opaque} opacity={opaque ? 1 : 0.3} depthWrite={opaque} roughness={0.9} />
      </mesh>
      <mesh position={[0, h / 2, -w / 2 - 0.0075]} raycast={() => null} receiveShadow={opaque}>
        <boxGeometry args={[l, h, 0.015]} />
        <meshStandardMaterial color={SCENE_COLOURS.sideWall} transparent={!opaque} opacity={opaque ? 1 : 0.15} depthWrite={opaque} roughness={0.9} />
      </mesh>
      {firstPerson && (
        <>
          <mesh position={[0, h / 2, w / 2 + 0.0075]} raycast={() => null} receiveShadow>
            <boxGeometry args={[l, h, 0.015]} />
            <meshStandardMaterial color={SCENE_COLOURS.sideWall} roughness={0.9} />
          </mesh>
          <mesh position={[0, h + 0.0075, 0]} raycast={() => null}>
            <boxGeometry args={[l, 0.015, w]} />
            <meshStandardMaterial color={SCENE_COLOURS.ceiling} roughness={0.9} />
          </mesh>
        </>
      )}

      {(measure || editing) && (
        <>
          <TextLabel text={m.text('← {p0} см →', { p0: m.n(body.length, 'length', 1) })} chosen={false} position={[0, 0.05, w / 2 + 0.35]} anchor={[0.5, 0.5]} />
          <TextLabel text={m.text('{p0} см', { p0: m.n(body.width, 'length', 1) })} chosen={false} position={[l / 2 + 0.45, 0.05, 0]} anchor={[0.5, 0.5]} />
          <TextLabel text={m.text('↕ {p0} см', { p0: m.n(body.height, 'length', 1) })} chosen={false} position={[-l / 2, h + 0.15, -w / 2]} anchor={[0.5, 0]} />
        </>
      )}
      <TextLabel text={m.text('ДВЕРИ ↗')} chosen={false} position={[l / 2 + 0.3, h * 0.5, w / 2]} anchor={[0, 0.5]} />
    </>
  )
}
