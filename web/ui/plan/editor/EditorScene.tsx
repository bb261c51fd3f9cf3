// The editor's scene: the shown container with the draft as a ghost the pointer drags or places,
// and the status and hint lines under it. The scene is drawn again only when what it shows changes: a key
// typed in a position field, which leaves the draft shown as it was until the keys pause, costs it nothing.

import { memo, type RefObject } from 'react'
import type { DraftPatch } from '../../../engine/core/editor'
import type { Equipment, EditorPreferences, Placement, Project, ViewKind } from '../../../engine/core/model'
import { clearancesOf } from '../../../engine/core/readings'
import type { UnitSystem } from '../../../engine/core/units'
import { LazyScene } from '../scene/LazyScene'
import type { ScenePlaceRequest } from '../scene/Scene'
import type { SceneCommand } from '../scene/sceneCommand'
import { missing_coordinate, type EditorMode } from './editorRules'

export interface EditorSceneProps {
  area: RefObject<HTMLDivElement | null>
  mode: EditorMode
  /** The draft shown as the ghost, whether the editor accepted it, and whether the selected unit is pinned. */
  draft: Placement | null
  valid: boolean
  locked: boolean
  /** The placed units of the shown container. */
  shown: readonly Placement[]
  onDraft: (position: DraftPatch) => void
  onPlace: (position: ScenePlaceRequest) => void
  project: Project
  body: Equipment
  selected: string | null
  onSelect: (unitId: string | null) => void
  disabled: boolean
  view: ViewKind
  tool: EditorPreferences['tool']
  /** The grid step in centimetres. */
  step: number
  command: SceneCommand | null
  zoom: number
  onAimChange: (aimed: boolean) => void
  onPointerLockChange: (locked: boolean) => void
  onDragChange: (dragging: boolean) => void
  viewStatus: string
  hint: string
  shortcuts: string
  unitSystem?: UnitSystem | undefined
}

export function EditorScene({ area, viewStatus, hint, shortcuts, ...scene }: EditorSceneProps) {
  return (
    <div className="editor-panel__area" ref={area} tabIndex={-1}>
      <SceneView {...scene} />
      <p className="editor-panel__view-status" role="status">
        {viewStatus}
      </p>
      <p className="editor-panel__hint">{hint}</p>
      <p className="editor-panel__hint">{shortcuts}</p>
    </div>
  )
}

type SceneViewProps = Omit<EditorSceneProps, 'area' | 'viewStatus' | 'hint' | 'shortcuts'>

// Drawn again only when what the scene shows changes, not when the lines under it do.
const SceneView = memo(function SceneView({ mode, draft: typed, valid, locked, shown, project, body, selected, disabled, ...props }: SceneViewProps) {
  // A draft with a coordinate field that holds no number stands nowhere: it has no ghost to draw or drag.
  const draft = typed && missing_coordinate(typed) === null ? typed : null
  return (
    <LazyScene
      equipment={body}
      cargo={project.cargo}
      placements={shown}
      selected={selected}
      selectedCargo={null}
      onSelect={(p) => {
        if (mode === 'move') props.onSelect(p?.unitId ?? null)
      }}
      view={props.view}
      labels={false}
      measure
      command={props.command}
      zoom={props.zoom}
      unitSystem={props.unitSystem}
      unitSelector={false}
      onAimChange={props.onAimChange}
      onPointerLockChange={props.onPointerLockChange}
      editor={{
        // A save in progress only takes the place away: the ghost stays, so each commit does not draw it anew.
        enabled: !locked && draft !== null,
        ghostUnitId: draft && (mode === 'add' || draft.unitId === selected) ? draft.unitId : null,
        step: props.step,
        wall: clearancesOf(project).wall,
        draft,
        valid,
        placing: mode === 'add',
        surfacePlacement: mode === 'move' && props.tool === 'surface',
        onDraft: props.onDraft,
        onDragChange: props.onDragChange,
        ...(disabled ? {} : { onPlace: props.onPlace }),
      }}
    />
  )
})
