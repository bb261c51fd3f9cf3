// The transport tab of the active project, wired to the store; opening it counts the guide's transport step.
import { useEffect } from 'react'
import { useOpenExternal } from '../kit/useOpenExternal'
import { useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { EquipmentTab } from './EquipmentTab'

export function EquipmentTabConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const experience = usePlanner((s) => s.experience.experience)
  const openExternal = useOpenExternal()
  useEffect(() => store.mark_transport_opened(project.id), [store, project.id])
  return (
    <EquipmentTab
      project={project}
      experience={experience}
      onSaveEquipment={(equipment, containers, recalculate) => store.transport.save_equipment(equipment, containers, recalculate)}
      onOpenExternal={openExternal}
    />
  )
}
