// The plan card of the active project with its selection bar and notes, wired to the store: the shown
// container, step and playback and the selection come from the view slice. The "3D editor" toggle opens
// the editor in the card's editor slot; the selection bar's "Position" and the card's "Scan code" open their
// dialogs in the register, which the dialog host draws. The unit's code badge belongs to securing: the page
// hands it in.
import { lazy, useMemo, type ComponentProps } from 'react'
import { floor_rule_stale } from '../../engine/core/fingerprint'
import { validate_project } from '../../engine/core/validate'
import { useLanguage } from '../kit/useLanguage'
import { PlanCard, type PlanSelection, type PlanViewSettings } from './PlanCard'
import { PlanNotes } from './PlanNotes'
import { SelectionBar } from './SelectionBar'
import { usePlanStatus } from './usePlanStatus'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'

// The editor and the scene it draws load only when the editor is first opened.
const EditorConnector = lazy(() => import('./editor/EditorConnector'))

export interface PlanCardConnectorProps {
  notes: boolean
  version: string
  unitBadge?: ComponentProps<typeof SelectionBar>['unitBadge']
}

export function PlanCardConnector({ notes, version, unitBadge }: PlanCardConnectorProps) {
  useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const status = usePlanStatus()
  const experience = usePlanner((s) => s.experience.experience)
  const prefs = usePlanner((s) => s.preferences)
  const unitId = usePlanner((s) => s.view.selection)
  const cargoId = usePlanner((s) => s.view.selectedRow)
  const busy = usePlanner((s) => s.runs.busy)
  const step = usePlanner((s) => s.view.step)
  const playing = usePlanner((s) => s.view.playing)
  const settings: PlanViewSettings = { mode: prefs.mode ?? '3d', view: prefs.view ?? 'perspective', labels: prefs.labels ?? false, measure: prefs.measure ?? false }
  const selection: PlanSelection = { unitId, cargoId }
  const container = prefs.bin ?? 0
  // The card draws on every playback step; the project's checks change only with the project.
  const valid = useMemo(() => validate_project(project).length === 0, [project])
  const units = useMemo(() => project.cargo.reduce((sum, row) => sum + row.quantity, 0), [project])
  const shown = status === 'current' ? plan : undefined
  const editorOpen = prefs.editorOpen ?? false
  return (
    <>
      <PlanCard
        project={project}
        plan={plan}
        status={status}
        floorMismatch={floor_rule_stale(project, plan)}
        experience={experience}
        settings={settings}
        onSettingsChange={(patch) => store.set_preferences(patch)}
        container={container}
        onContainerChange={store.show_container}
        selection={selection}
        onSelectionChange={(next) => store.select_unit(next.unitId, next.cargoId)}
        editor={{
          open: editorOpen,
          disabled: busy || units === 0 || !valid,
          onToggle: () => (editorOpen ? store.set_preferences({ editorOpen: false, editorBuild: false }) : void store.editor.open_editor()),
          content: shown ? <EditorConnector plan={shown} container={container} /> : null,
        }}
        canPlaceManually={valid}
        onCalculate={() => store.calculation.calculate_plan(store.active_project())}
        onPlaceManually={() => void store.editor.begin_manual_build()}
        onNotice={(text) => store.notify(text)}
        unitSystem={project.unitSystem ?? 'metric'}
        step={step}
        playing={playing}
        onPlayback={store.set_playback}
        onScan={() => store.open_dialog({ kind: 'scan-unit' })}
      />
      {notes ? (
        <>
          <SelectionBar
            project={project}
            plan={shown}
            selection={selection}
            editorOpen={editorOpen && shown !== undefined}
            editsDisabled={!canEdit || busy}
            onEditCargo={(id) => store.open_cargo_form(id)}
            onPosition={(placement) => store.open_dialog({ kind: 'position', unitId: placement.unitId })}
            onTogglePin={(placement) => void store.editor.toggle_pin(placement.unitId)}
            onClear={store.clear_selection}
            unitBadge={unitBadge}
          />
          <PlanNotes project={project} plan={plan} status={status} container={container} onViewChecks={() => store.set_preferences({ tab: 'checks' })} version={version} />
        </>
      ) : null}
    </>
  )
}
