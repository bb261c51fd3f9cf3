// What both checks-tab panels read from the store: the active project with its stored plan (also a stale
// one), the key of that present state with the project id and workspace epoch, the plan card's container
// and selection, and whether edits are allowed or a run is busy.
import { useMemo } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { stored_plan_status } from '../../session/calculation'
import { panel_state_key, type PanelCapture } from '../../session/securing/securingEdits'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner } from '../kit/usePlanner'

export interface PanelPresent {
  project: Project
  plan: Plan | undefined
  planCurrent: boolean
  present: PanelCapture
  container: number
  selectedUnitId: string | null
  editable: boolean
  busy: boolean
}

export function usePanelPresent(): PanelPresent {
  const project = useActiveProject()
  const plan = useActivePlan()
  const epoch = usePlanner((s) => s.workspaceEpoch)
  const container = usePlanner((s) => s.preferences.bin ?? 0)
  const selectedUnitId = usePlanner((s) => s.view.selection)
  const busy = usePlanner((s) => s.runs.busy)
  const editable = useCanEdit()
  const expectedKey = useMemo(() => panel_state_key(project, plan), [project, plan])
  const present = useMemo(() => ({ expectedKey, projectId: project.id, epoch }), [expectedKey, project.id, epoch])
  return { project, plan, planCurrent: stored_plan_status(project, plan) === 'current', present, container, selectedUnitId, editable, busy }
}
