// The editor's scene: the shown container with the draft as a ghost the pointer drags or places,
// and the status and hint lines under it.

import type { RefObject } from 'react'
import type { Equipment, EditorPreferences, Project, ViewKind } from '../../../engine/core/model'
import { clearancesOf } from '../../../engine/core/readings'
import type { UnitSystem } from '../../../engine/core/units'
import { LazyScene } from '../scene/LazyScene'
import type { ScenePlaceRequest } from '../scene/Scene'
import type { SceneCommand } from '../scene/sceneCommand'
import type { editor_texts } from './editorTexts'
import type { EditorDraft } from './useEditorDraft'

export interface EditorSceneProps {
  area: RefObject<HTMLDivElement | null>
  editing: EditorDraft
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
  texts: ReturnType<typeof editor_texts>
  unitSystem?: UnitSystem
}

export function EditorScene({ area, editing, project, body, selected, disabled, texts, ...props }: EditorSceneProps) {
  const { mode, draft, locked, preview } = editing
  return (
    <div className="editor-panel__area" ref={area} tabIndex={-1}>
      <LazyScene
        equipment={body}
        cargo={project.cargo}
        placements={editing.shown}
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
          enabled: !disabled && !locked && draft !== null,
          ghostUnitId: draft && (mode === 'add' || draft.unitId === selected) ? draft.unitId : null,
          step: props.step,
          wall: clearancesOf(project).wall,
          draft,
          valid: preview?.valid ?? false,
          placing: mode === 'add',
          surfacePlacement: mode === 'move' && props.tool === 'surface',
          onDraft: (position) => editing.patchDraft(position),
          onDragChange: props.onDragChange,
          ...(disabled ? {} : { onPlace: (position: ScenePlaceRequest) => void editing.place(position) }),
        }}
      />
      <p className="editor-panel__view-status" role="status">
        {texts.viewStatus}
      </p>
      <p className="editor-panel__hint">{texts.hint}</p>
      <p className="editor-panel__hint">{texts.shortcuts}</p>
    </div>
  )
}
