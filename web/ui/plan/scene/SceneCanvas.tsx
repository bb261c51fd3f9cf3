// The canvas of the 3D view: the stage, the units (one by one, or in instanced batches for large
// projects), labels, the orbit or first-person camera, the editor's drag and ghost, and the first-person
// controls over it. It draws only on demand.

import { Canvas } from '@react-three/fiber'
import { useCallback, useMemo, useRef, useState } from 'react'
import type { Group } from 'three'
import { t } from '../../../engine/i18n'
import { build_instance_batches, solo_unit, uses_instanced_batches } from './batches'
import { CameraRig } from './CameraRig'
import { DatasetKeys, ReleaseCanvasResources, ShadowRefresh } from './canvasState'
import { SCENE_COLOURS } from './colours'
import { DragFrames } from './DragFrames'
import { EditorDrag, type DragStart } from './EditorDrag'
import { FirstPersonOverlay } from './FirstPersonOverlay'
import { FirstPersonRig } from './FirstPersonRig'
import { GhostMeasures } from './GhostMeasures'
import { unit_label_specs, with_ghost_label } from './labels'
import type { SceneProps } from './Scene'
import { useSceneCommand } from './sceneCommand'
import { SceneLabels } from './SceneLabels'
import { ShaderWarmup } from './ShaderWarmup'
import { Stage } from './Stage'
import { InstancedUnits } from './InstancedUnits'
import { Cursor, Ghost, SingleUnit } from './units'
import { useScenePointing } from './useScenePointing'

export function SceneCanvas(props: SceneProps) {
  const { equipment: body, cargo, placements, selected, selectedCargo, onSelect, labels, editor } = props
  const editing = editor !== undefined
  const firstPerson = props.view === 'firstPerson'
  const ghostUnitId = editor?.ghostUnitId ?? null
  const rows = useMemo(() => new Map(cargo.map((r) => [r.id, r] as const)), [cargo])
  const instanced = uses_instanced_batches(cargo, placements.length)
  const handles = useSceneCommand(props.command ?? null)

  const plan = useMemo(
    () => (instanced ? build_instance_batches({ cargo, placements, selected, selectedCargo, editor: editing, ghostUnitId }) : null),
    [instanced, cargo, placements, selected, selectedCargo, editing, ghostUnitId],
  )
  const solo = plan ? plan.solo : solo_unit(placements, selected, selectedCargo)

  const [aimed, setAimed] = useState(false)
  const [lockRefused, setLockRefused] = useState(false)
  const [pointerLocked, setPointerLocked] = useState(false)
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
  const onPointerLockChange = props.onPointerLockChange
  const reportLock = useCallback(
    (locked: boolean) => {
      setPointerLocked(locked)
      onPointerLockChange?.(locked)
    },
    [onPointerLockChange],
  )
  const { pick, markPress, clickCounts, onFloorClick, onFloorPointerMove } = useScenePointing({ body, editor, selected, onSelect, firstPerson, ghostUnitId, dragStart })

  const draft = editor?.draft ?? null
  const draftRow = draft ? rows.get(draft.cargoId) : undefined
  const ghostShown = editor !== undefined && editor.enabled && draft !== null && draftRow !== undefined && (!firstPerson || aimed) && (editor.placing === true || draft.unitId === selected)
  const ghostLabelled = ghostShown ? { draft, row: draftRow } : null
  const unitLabels = useMemo(() => unit_label_specs({ placements, rows, instanced, solo, selected, labels, editing }), [instanced, placements, solo, labels, editing, rows, selected])
  const { units: labelSpecs, ghost: ghostLabel } = with_ghost_label(unitLabels, ghostLabelled)
  const context = useMemo(() => ({ selected, selectedCargo, editor: editing, ghostUnitId }), [selected, selectedCargo, editing, ghostUnitId])

  return (
    <div
      className="scene__stage"
      onPointerDown={markPress}
      onContextMenu={(e) => {
        if (editing || firstPerson) e.preventDefault()
      }}
    >
      {firstPerson && (
        <FirstPersonOverlay
          adding={editor?.placing === true}
          canPlace={editor?.onPlace !== undefined && editor.enabled && editor.valid === true}
          aimed={aimed}
          locked={pointerLocked}
          lockRefused={lockRefused}
          onCommand={(command) => handles.firstPerson.current?.(command)}
        />
      )}
      <Canvas
        frameloop="demand"
        // The filtered shadows three.js draws in any case: asked for by name, the shaders compiled ahead of the
        // first frame are the ones that frame uses.
        shadows="percentage"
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
        <DatasetKeys mode={instanced ? 'instanced' : 'individual'} visibleUnits={placements.length} labelCount={instanced ? labelSpecs.length + (ghostLabel ? 1 : 0) : placements.length} />
        <ShaderWarmup />
        <ShadowRefresh placements={placements} batches={plan} selected={selected} selectedCargo={selectedCargo} />
        {firstPerson ? (
          <FirstPersonRig
            body={body}
            placements={placements}
            zoom={props.zoom}
            editor={editor}
            onSelect={onSelect}
            onAimChange={reportAim}
            onLockRefused={setLockRefused}
            onLockChange={reportLock}
            resetRef={handles.resetCamera}
            commandRef={handles.firstPerson}
          />
        ) : (
          <CameraRig view={props.view} zoom={props.zoom} body={body} editing={editing} enabled={!dragging} resetRef={handles.resetCamera} />
        )}
        {editing && <DragFrames moving={moving} dragging={dragging} />}
        {editing && !firstPerson && (
          <EditorDrag
            view={props.view === 'firstPerson' ? 'perspective' : props.view}
            body={body}
            editor={editor}
            selected={selected}
            placements={placements}
            startRef={dragStart}
            cancelRef={handles.cancelDrag}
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
          onFloorPointerMove={onFloorPointerMove}
          gridStep={editor?.step}
        />
        <group position={[-body.length / 200, 0, -body.width / 200]}>
          {plan ? (
            <>
              <InstancedUnits batches={plan.batches} pick={pick} />
              {plan.solo && rows.get(plan.solo.cargoId) && <SingleUnit placement={plan.solo} row={rows.get(plan.solo.cargoId)!} context={context} pick={pick} withContents={false} />}
            </>
          ) : (
            placements.map((p) => {
              const row = rows.get(p.cargoId)
              return row ? <SingleUnit key={p.unitId} placement={p} row={row} context={context} pick={pick} withContents /> : null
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
            {ghostLabel && <SceneLabels labels={[ghostLabel]} rows={rows} />}
          </group>
          <SceneLabels labels={labelSpecs} rows={rows} />
        </group>
        <Cursor />
        <ReleaseCanvasResources />
      </Canvas>
    </div>
  )
}
