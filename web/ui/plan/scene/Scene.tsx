// The 3D view of one container: the stage, every placed unit (one by one, or in instanced batches for
// large projects), labels, orbit views and selection by click. It renders only on demand; when WebGL
// cannot be had it shows a message and the 2D plan it is given instead.

import { Canvas, type ThreeEvent } from '@react-three/fiber'
import { Component, useCallback, useMemo, useRef, useState, type ReactNode } from 'react'
import type { Group } from 'three'
import type { CargoRow, Equipment, Placement, ViewKind } from '../../../engine/core/model'
import type { UnitSystem } from '../../../engine/core/units'
import { t } from '../../../engine/i18n'
import { build_instance_batches, pick_label_units, solo_unit, uses_instanced_batches } from './batches'
import { SCENE_COLOURS } from './colours'
import { CameraRig } from './CameraRig'
import { DatasetKeys, ShadowRefresh } from './canvasState'
import { SceneLabels, type LabelSpec } from './SceneLabels'
import { ShaderWarmup } from './ShaderWarmup'
import { Stage } from './Stage'
import { GhostMeasures } from './GhostMeasures'
import { Cursor, Ghost, InstancedUnits, ReleaseCanvasResources, SingleUnit, type PickHandlers } from './units'
import { FirstPersonRig } from './FirstPersonRig'
import { EditorDrag, type DragStart } from './EditorDrag'
import { DragFrames } from './DragFrames'
import { FirstPersonOverlay } from './FirstPersonOverlay'
import { placement_from_hit } from './firstPerson'
import { PlacedUnitSelector } from './PlacedUnitSelector'
import { unit_label_text } from './labels'
import { webgl_available } from './webgl'
import './scene.css'

/** A click counts when the pointer moved at most this far since it was pressed. */
export const CLICK_SLOP_PX = 3

/** A position a gesture asks for, in centimetres. */
export interface ScenePlaceRequest {
  x: number
  y: number
  z: number
}

/** What the manual editor tells the scene while it is open; its gestures attach here. */
export interface SceneEditor {
  /** False while the selected unit is pinned or editing is not allowed. */
  enabled: boolean
  /** The unit whose ghost is shown while it is placed or moved. */
  ghostUnitId?: string | null
  /** Grid step, cm. */
  step?: number
  /** The project's wall clearance, cm: pointing keeps the draft inside it. */
  wall?: number
  draft?: Placement | null
  /** Whether the editor accepted the draft. */
  valid?: boolean
  /** Add mode: pointing moves the draft, a click places it. */
  placing?: boolean
  /** Move mode with the surface tool: a click on the floor or a top face moves the draft there. */
  surfacePlacement?: boolean
  onDraft?: (position: ScenePlaceRequest) => void
  onDragChange?: (dragging: boolean) => void
  /** Absent while editing is not allowed. */
  onPlace?: (position: ScenePlaceRequest) => void
  /** Every change cancels a running drag. */
  cancelDrag?: number
}

export interface SceneProps {
  equipment: Equipment
  cargo: readonly CargoRow[]
  placements: readonly Placement[]
  selected: string | null
  selectedCargo: string | null
  onSelect: (placement: Placement | null) => void
  view: ViewKind
  labels: boolean
  measure: boolean
  /** Every change puts the camera back. */
  reset: number
  /** Factor on the fitted zoom. */
  zoom: number
  editor?: SceneEditor
  unitSystem?: UnitSystem
  unitSelector?: boolean
  /** Shown, under the fallback message, when 3D cannot be drawn: the 2D plan with the same properties. */
  fallback?: ReactNode
  /** Told whether the first-person crosshair has a target. */
  onAimChange?: (aimed: boolean) => void
}

class DrawingFailure extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  override state = { failed: false }
  static getDerivedStateFromError() {
    return { failed: true }
  }
  override render() {
    return this.state.failed ? this.props.fallback : this.props.children
  }
}

export function SceneFallback({ children }: { children?: ReactNode }) {
  return (
    <div className="scene-fallback">
      <p className="scene-fallback__message" role="status">
        {t('3D недоступно в этом браузере. Показан вид сверху.')}
      </p>
      {children}
    </div>
  )
}

export default function Scene(props: SceneProps) {
  const [available] = useState(webgl_available)
  const fallback = <SceneFallback>{props.fallback}</SceneFallback>
  const showSelector = (props.unitSelector ?? true) && !props.editor && props.view !== 'firstPerson'
  return (
    <div className="scene">
      {available ? (
        <DrawingFailure fallback={fallback}>
          <SceneCanvas {...props} />
        </DrawingFailure>
      ) : (
        fallback
      )}
      {showSelector && <PlacedUnitSelector cargo={props.cargo} placements={props.placements} selected={props.selected} onSelect={props.onSelect} />}
    </div>
  )
}

function SceneCanvas(props: SceneProps) {
  const { equipment: body, cargo, placements, selected, selectedCargo, onSelect, labels, editor } = props
  const editing = editor !== undefined
  const ghostUnitId = editor?.ghostUnitId ?? null
  const rows = useMemo(() => new Map(cargo.map((r) => [r.id, r] as const)), [cargo])
  const instanced = uses_instanced_batches(cargo, placements.length)
  const down = useRef<{ x: number; y: number } | null>(null)
  const stage = useRef<HTMLDivElement>(null)

  const plan = useMemo(
    () => (instanced ? build_instance_batches({ cargo, placements, selected, selectedCargo, editor: editing, ghostUnitId }) : null),
    [instanced, cargo, placements, selected, selectedCargo, editing, ghostUnitId],
  )
  const solo = plan ? plan.solo : solo_unit(placements, selected, selectedCargo)

  const labelSpecs = useMemo<LabelSpec[]>(() => {
    const spec = (p: Placement, chosen: boolean, shorten: boolean): LabelSpec | null => {
      const row = rows.get(p.cargoId)
      // In the editor a unit is named as its unit list names it, by its own number: steps are renumbered as units move.
      return row ? { key: p.unitId, text: unit_label_text(row, p, shorten, editing ? 'instance' : 'step'), chosen, placement: p } : null
    }
    if (instanced) {
      return pick_label_units(placements, solo, { labels, editor: editing })
        .map((p) => spec(p, p === solo, false))
        .filter((s): s is LabelSpec => s !== null)
    }
    const out: LabelSpec[] = []
    for (const p of placements) {
      const chosen = p.unitId === selected
      if ((labels && !editing) || chosen) {
        const s = spec(p, chosen, !chosen)
        if (s) out.push(s)
      }
    }
    return out
  }, [instanced, placements, solo, labels, editing, rows, selected])

  const clickCounts = useCallback((e: { clientX: number; clientY: number }) => {
    const start = down.current
    return start !== null && Math.hypot(e.clientX - start.x, e.clientY - start.y) <= CLICK_SLOP_PX
  }, [])

  const firstPerson = props.view === 'firstPerson'
  const [aimed, setAimed] = useState(false)
  const [lockRefused, setLockRefused] = useState(false)
  const dragStart = useRef<DragStart | null>(null)
  const [dragging, setDragging] = useState(false)
  const moving = useRef<Group>(null)
  const onAimChange = props.onAimChange
  const reportAim = useCallback(
    (a: boolean) => {
      setAimed(a)
      onAimChange?.(a)
    },
    [onAimChange],
  )
  const draft = editor?.draft ?? null
  // Pointing: in add mode the draft follows the pointer and a click places it; with the surface tool a click moves it.
  const pointing = editor !== undefined && editor.enabled && draft !== null && (editor.placing === true || editor.surfacePlacement === true)
  const hitPosition = useCallback(
    (e: ThreeEvent<MouseEvent | PointerEvent>, support: Placement | null): ScenePlaceRequest | null => {
      if (!editor || !draft) return null
      const normal = e.face ? e.face.normal.clone().transformDirection(e.object.matrixWorld) : null
      return placement_from_hit({ body, draft, point: e.point, normal, step: editor.step ?? 10, support, placing: editor.placing === true, wall: editor.wall ?? 0 })
    },
    [editor, draft, body],
  )
  const pointAt = useCallback(
    (e: ThreeEvent<MouseEvent | PointerEvent>, support: Placement | null, click: boolean) => {
      if (!editor || !draft || (support && support.unitId === draft.unitId)) return
      const position = hitPosition(e, support)
      if (!position) return
      if (click && editor.placing) editor.onPlace?.(position)
      else if (click || (editor.placing && (position.x !== draft.x || position.y !== draft.y || position.z !== draft.z))) editor.onDraft?.(position)
    },
    [editor, draft, hitPosition],
  )

  const pick = useMemo<PickHandlers>(
    () => ({
      select: (p: Placement, e: ThreeEvent<MouseEvent>) => {
        e.stopPropagation()
        // In the first-person view only the crosshair's target counts.
        if (firstPerson || !clickCounts(e.nativeEvent)) return
        if (pointing) return pointAt(e, p, true)
        if (p.unitId === ghostUnitId) return
        onSelect(p)
      },
      press: (p: Placement, e: ThreeEvent<PointerEvent>) => {
        if (!firstPerson && dragStart.current?.(p, e)) e.stopPropagation()
      },
      draggable: (p: Placement) => !firstPerson && editor !== undefined && editor.enabled && !editor.placing && !editor.surfacePlacement && p.unitId === selected,
      point: (p: Placement, e: ThreeEvent<PointerEvent>) => {
        if (!pointing || firstPerson || e.nativeEvent.buttons !== 0) return
        e.stopPropagation()
        pointAt(e, p, false)
      },
    }),
    [clickCounts, ghostUnitId, onSelect, firstPerson, pointing, pointAt, editor, selected],
  )

  const onFloorClick = useCallback(
    (e: ThreeEvent<MouseEvent>) => {
      e.stopPropagation()
      if (firstPerson || !clickCounts(e.nativeEvent)) return
      if (pointing) pointAt(e, null, true)
      else if (!editing) onSelect(null)
    },
    [editing, clickCounts, onSelect, firstPerson, pointing, pointAt],
  )
  const onFloorPointerMove = useCallback(
    (e: ThreeEvent<PointerEvent>) => {
      if (!pointing || firstPerson || e.nativeEvent.buttons !== 0) return
      e.stopPropagation()
      pointAt(e, null, false)
    },
    [pointing, firstPerson, pointAt],
  )

  const draftRow = draft ? rows.get(draft.cargoId) : undefined
  const ghostShown = editor !== undefined && editor.enabled && draft !== null && draftRow !== undefined && (!firstPerson || aimed) && (editor.placing === true || draft.unitId === selected)

  const visible = placements.length
  const labelCount = instanced ? labelSpecs.length : visible

  return (
    <div
      className="scene__stage"
      ref={stage}
      onPointerDown={(e) => {
        down.current = { x: e.clientX, y: e.clientY }
      }}
      onContextMenu={(e) => {
        if (editing || firstPerson) e.preventDefault()
      }}
    >
      {firstPerson && (
        <FirstPersonOverlay adding={editor?.placing === true} canPlace={editor?.onPlace !== undefined && editor.enabled && editor.valid === true} aimed={aimed}
          lockRefused={lockRefused}
          canvas={() => stage.current?.querySelector('canvas') ?? null}
        />
      )}
      <Canvas
        frameloop="demand"
        shadows
        dpr={[1, 1.6]}
        orthographic
        gl={{ antialias: true, preserveDrawingBuffer: true, powerPreference: 'high-performance' }}
        camera={{ near: 0.05, far: 400, position: [12, 9, 12] }}
        onCreated={({ gl }) => {
          gl.domElement.setAttribute('role', 'img')
          gl.domElement.setAttribute('aria-label', t('3D-план загрузки'))
          // The stage does not move while the camera orbits: shadows are drawn again only when the content changes.
          gl.shadowMap.autoUpdate = false
          gl.shadowMap.needsUpdate = true
        }}
        onPointerMissed={(e) => {
          if (!editing && !firstPerson && clickCounts(e)) onSelect(null)
        }}
      >
        <color attach="background" args={[SCENE_COLOURS.background]} />
        <DatasetKeys mode={instanced ? 'instanced' : 'individual'} visibleUnits={visible} labelCount={labelCount} />
        <ShaderWarmup />
        <ShadowRefresh deps={[placements, plan, selected, selectedCargo]} />
        {firstPerson ? (
          <FirstPersonRig body={body} placements={placements} zoom={props.zoom} reset={props.reset} editor={editor} onSelect={onSelect} onAimChange={reportAim} onLockRefused={setLockRefused} />
        ) : (
          <CameraRig view={props.view} reset={props.reset} zoom={props.zoom} body={body} editing={editing} enabled={!dragging} />
        )}
        {dragging && <DragFrames moving={moving} />}
        {editing && !firstPerson && (
          <EditorDrag
            view={props.view === 'firstPerson' ? 'perspective' : props.view}
            body={body}
            editor={editor}
            selected={selected}
            placements={placements}
            startRef={dragStart}
            onDraggingChange={setDragging}
          />
        )}
        <Stage
          body={body}
          measure={props.measure}
          editing={editing}
          firstPerson={firstPerson}
          unitSystem={props.unitSystem}
          onFloorClick={onFloorClick}
          onFloorPointerMove={pointing ? onFloorPointerMove : undefined}
          gridStep={editor?.step}
        />
        <group position={[-body.length / 200, 0, -body.width / 200]}>
          {plan ? (
            <>
              <InstancedUnits batches={plan.batches} pick={pick} />
              {plan.solo && rows.get(plan.solo.cargoId) && (
                <SingleUnit placement={plan.solo} row={rows.get(plan.solo.cargoId)!} context={{ selected, selectedCargo, editor: editing, ghostUnitId }} pick={pick} withContents={false} />
              )}
            </>
          ) : (
            placements.map((p) => {
              const row = rows.get(p.cargoId)
              return row ? <SingleUnit key={p.unitId} placement={p} row={row} context={{ selected, selectedCargo, editor: editing, ghostUnitId }} pick={pick} withContents /> : null
            })
          )}
          <group ref={moving}>
            {ghostShown && <GhostMeasures draft={draft} body={body} valid={editor.valid === true} gaps={props.measure && !firstPerson} unitSystem={props.unitSystem} />}
            {ghostShown && (
              <Ghost
                placement={draft}
                row={draftRow}
                valid={editor.valid === true}
                onPress={editor.placing || firstPerson || editor.surfacePlacement || !editor.enabled ? undefined : (e) => pick.press?.(draft, e)}
              />
            )}
          </group>
          <SceneLabels labels={labelSpecs} rows={rows} />
        </group>
        <Cursor />
        <ReleaseCanvasResources />
      </Canvas>
    </div>
  )
}
