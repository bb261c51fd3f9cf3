// The 3D editor in the plan card's editor slot, wired to the store: every applied change goes through the
// shell's editor commit (one undo step each), pins through toggle_pin, undo and redo through the store.
// Loaded lazily with the scene it draws, so its default export is the connector itself.
import { memo } from 'react'
import type { Plan } from '../../../engine/core/model'
import { DEFAULT_PREFERENCES } from '../../../engine/core/model'
import { useLanguage } from '../../kit/useLanguage'
import { useActiveProject, useCanEdit } from '../../kit/selectors'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { EditorPanel } from './EditorPanel'

export interface EditorConnectorProps {
  /** The current plan the editor is opened on. */
  plan: Plan
  container: number
}

// The plan card draws again on every save; the editor only when its plan or what it reads changes.
export default memo(function EditorConnector({ plan, container }: EditorConnectorProps) {
  useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const busy = usePlanner((s) => s.runs.busy)
  const selected = usePlanner((s) => s.view.selection)
  const build = usePlanner((s) => s.preferences.editorBuild ?? false)
  const preferences = usePlanner((s) => s.preferences.editor) ?? DEFAULT_PREFERENCES.editor!
  const canUndo = usePlanner((s) => s.undo.past.length > 0)
  const canRedo = usePlanner((s) => s.undo.future.length > 0)
  const saveError = usePlanner((s) => s.recovery.recoveryError)
  const unitSystem = project.unitSystem ?? 'metric'
  const close = () => store.set_preferences({ editorOpen: false, editorBuild: false })

  return (
    <EditorPanel
      // Built anew for each project, container and manual build.
      key={`${project.id}:${container}:${build ? 'build' : 'edit'}`}
      project={project}
      plan={plan}
      container={container}
      selected={selected}
      onSelect={(unitId) => store.select_unit(unitId, plan.placements.find((p) => p.unitId === unitId)?.cargoId ?? null)}
      disabled={!canEdit || busy}
      canEdit={() => store.can_edit()}
      onApply={(edited, unitId, reason) => store.editor.apply_editor_change(plan, edited, unitId, reason)}
      onStartEmpty={() => void store.editor.begin_manual_build()}
      startInBuildMode={build}
      onPin={(placement) => void store.editor.toggle_pin(placement.unitId)}
      onUndo={() => void store.undo()}
      onRedo={() => void store.redo()}
      canUndo={canUndo}
      canRedo={canRedo}
      onPlayback={() => {
        close()
        store.set_playback({ step: 0, playing: true })
      }}
      onClose={close}
      saveError={saveError}
      preferences={preferences}
      onPreferencesChange={(editor) => store.set_preferences({ editor })}
      unitSystem={unitSystem}
    />
  )
})
