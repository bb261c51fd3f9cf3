// The ghost's footprint, dimension lines and gap lines (see ghostMeasures.ts), drawn over everything in
// the container's frame; texts with "cm" follow the user's unit system.
import { useEffect, useMemo } from 'react'
import { BufferAttribute, BufferGeometry, LineBasicMaterial, LineSegments } from 'three'
import type { Equipment, Placement } from '../../../engine/core/model'
import type { UnitSystem } from '../../../engine/core/units'
import { useMeasurements } from '../../kit/measurements'
import { OPACITY, SCENE_COLOURS } from './colours'
import { ghost_measures, type MeasureLine, type Point } from './ghostMeasures'
import { TextLabel } from './SceneLabels'

const FOOTPRINT_LIFT_M = 0.008

// Plan centimetres (x along, y across, z up) to scene metres (x, up, across).
const toScene = ([x, y, z]: Point): [number, number, number] => [x / 100, z / 100, y / 100]

function Lines({ lines, colour, opacity }: { lines: readonly MeasureLine[]; colour: string; opacity: number }) {
  const segments = useMemo(() => {
    const geometry = new BufferGeometry()
    geometry.setAttribute('position', new BufferAttribute(new Float32Array(lines.flatMap((l) => [...toScene(l.from), ...toScene(l.to)])), 3))
    const line = new LineSegments(geometry, new LineBasicMaterial({ color: colour, transparent: true, opacity, depthTest: false, depthWrite: false }))
    line.renderOrder = 11
    line.raycast = () => {}
    return line
  }, [lines, colour, opacity])
  useEffect(
    () => () => {
      segments.geometry.dispose()
      ;(segments.material as LineBasicMaterial).dispose()
    },
    [segments],
  )
  return <primitive object={segments} />
}

export function GhostMeasures({ draft, body, valid, gaps, unitSystem }: { draft: Placement; body: Equipment; valid: boolean; gaps: boolean; unitSystem?: UnitSystem | undefined }) {
  const m = useMeasurements(unitSystem)
  const { x, y, z, length, width, height } = draft
  const measures = useMemo(() => ghost_measures({ x, y, z, length, width, height }, body, gaps), [x, y, z, length, width, height, body, gaps])
  const colour = valid ? SCENE_COLOURS.measureValid : SCENE_COLOURS.measureInvalid
  const f = measures.footprint
  const labelled = [...measures.dimensions, ...measures.gaps].filter((l) => l.label !== null)
  return (
    <group>
      <mesh position={[(f.x + f.length / 2) / 100, FOOTPRINT_LIFT_M, (f.y + f.width / 2) / 100]} rotation={[-Math.PI / 2, 0, 0]} renderOrder={9} raycast={() => null}>
        <planeGeometry args={[f.length / 100, f.width / 100]} />
        <meshBasicMaterial color={colour} transparent opacity={OPACITY.footprint} depthWrite={false} />
      </mesh>
      <Lines lines={measures.dimensions} colour={colour} opacity={1} />
      {measures.gaps.length > 0 && <Lines lines={measures.gaps} colour={SCENE_COLOURS.gapLine} opacity={OPACITY.gapLine} />}
      {labelled.map((l, i) => {
        const [ax, ay, az] = toScene(l.from)
        const [bx, by, bz] = toScene(l.to)
        return <TextLabel key={i} text={m.text(l.label!, { p0: m.n(l.value, 'length', 1) })} chosen={false} position={[(ax + bx) / 2, (ay + by) / 2, (az + bz) / 2]} anchor={[0.5, 0.5]} />
      })}
    </group>
  )
}
