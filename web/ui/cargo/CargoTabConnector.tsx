// The cargo tab of the active project, wired to the store: its rows, the list's search and filter, the
// selection and the row shown in the plan.
import { stored_plan_status } from '../../session/calculation'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { CargoTab } from './CargoTab'

export function CargoTabConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const experience = usePlanner((s) => s.experience.experience)
  const catalog = usePlanner((s) => s.workspace.catalog)
  const selectedRow = usePlanner((s) => s.view.selectedRow)
  const search = usePlanner((s) => s.view.search)
  const shapeFilter = usePlanner((s) => s.view.shapeFilter)
  return (
    <CargoTab
      project={project}
      catalog={catalog}
      plan={stored_plan_status(project, plan) === 'current' ? plan : null}
      experience={experience}
      editsDisabled={!canEdit}
      selectedRowId={selectedRow}
      onSelectRow={store.select_row}
      onShowRowInPlan={store.show_row_in_plan}
      onOrderMode={(orderMode) => void store.edit_project({ orderMode })}
      onAddRow={store.cargo.add_row}
      onOpenRow={store.cargo.open_row}
      search={search}
      shapeFilter={shapeFilter}
      onSearch={store.set_search}
      onShapeFilter={store.set_shape_filter}
      onDialog={(next) => (next ? store.open_dialog(next) : store.close_dialog())}
    />
  )
}
