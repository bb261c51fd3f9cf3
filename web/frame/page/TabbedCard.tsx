// The tabbed card of the planner page: cargo, transport and checks of the active project.
import { useEffect, useRef } from 'react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import { CargoTab } from '../../ui/cargo/CargoTab'
import { EquipmentTab } from '../../ui/transport/EquipmentTab'
import { ChecksTab, ChecksTabLabel } from '../../ui/checks'
import { stored_plan_status } from '../../session/calculation'
import { usePlanner, usePlannerStore } from '../../ui/kit/usePlanner'
import { useActivePlan, useActiveProject, useCanEdit } from '../../ui/kit/selectors'
import { NOT_AVAILABLE_YET } from '../texts'
import { request_cargo } from './projectActions'
import { useProjectFiles } from './projectFiles'
import { TAB_CARGO, TAB_TRANSPORT } from './compositionTexts'

export type PlannerTab = 'cargo' | 'equipment' | 'checks'

/** Projects whose transport tab was opened in this session: the guide counts that step as done. */
export const transportOpened = new Set<string>()

export function TabbedCard({ onOpenExternal, onFirstCargo, onDialogClose }: { onOpenExternal: (url: string) => void; onFirstCargo: () => void; onDialogClose: () => void }) {
  useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const files = useProjectFiles()
  const tab = usePlanner((s) => s.preferences.tab ?? 'cargo')
  const experience = usePlanner((s) => s.experience.experience)
  const catalog = usePlanner((s) => s.workspace.catalog)
  const runs = usePlanner((s) => s.runs)
  const selectedRow = usePlanner((s) => s.view.selectedRow)
  const cargoRequest = usePlanner((s) => s.view.cargoRequest)
  const container = usePlanner((s) => s.preferences.bin ?? 0)
  const storageError = usePlanner((s) => s.storageError?.text ?? null)
  const undoDepth = usePlanner((s) => s.undo.past.length)
  const redoDepth = usePlanner((s) => s.undo.future.length)
  const status = stored_plan_status(project, plan)
  const card = useRef<HTMLElement>(null)

  useEffect(() => {
    if (tab === 'equipment') transportOpened.add(project.id)
  }, [tab, project.id])
  useEffect(() => {
    if (cargoRequest) card.current?.scrollIntoView?.({ block: 'nearest' })
  }, [cargoRequest])

  const choose = (next: PlannerTab) => store.setPreferences({ tab: next })
  const tabs: { id: PlannerTab; label: React.ReactNode }[] = [
    { id: 'cargo', label: t(TAB_CARGO) },
    { id: 'equipment', label: t(TAB_TRANSPORT) },
    { id: 'checks', label: <ChecksTabLabel project={project} plan={plan} planStatus={status} /> },
  ]
  return (
    <section className="planner-card tabbed-card" ref={card} id="planner-tabs">
      <div className="tabbed-card__tabs" role="tablist">
        {tabs.map((item) => (
          <button
            key={item.id}
            type="button"
            role="tab"
            id={`planner-tab-${item.id}`}
            aria-selected={tab === item.id}
            aria-controls={`planner-panel-${item.id}`}
            className={tab === item.id ? 'tabbed-card__tab tabbed-card__tab--active' : 'tabbed-card__tab'}
            onClick={() => choose(item.id)}
          >
            {item.label}
          </button>
        ))}
      </div>
      <div className="tabbed-card__panel" role="tabpanel" id={`planner-panel-${tab}`} aria-labelledby={`planner-tab-${tab}`}>
        {tab === 'cargo' ? (
          <CargoTab
            project={project}
            catalog={catalog}
            plan={status === 'current' ? plan : null}
            experience={experience}
            editsDisabled={!canEdit}
            canUndo={undoDepth > 0}
            canRedo={redoDepth > 0}
            onUndo={() => void store.undo()}
            onRedo={() => void store.redo()}
            selectedRowId={selectedRow}
            onSelectRow={(id) => store.setView({ selectedRow: id, selection: null })}
            onShowRowInPlan={(rowId) => {
              const index = plan?.placements.find((p) => p.cargoId === rowId)?.container ?? 0
              store.setPreferences({ bin: index })
              store.setView({ allSteps: true, playing: false })
            }}
            onEditProject={(patch) => store.edit_project(patch)}
            onPersistCatalog={(next) => store.persist_catalog(next)}
            onNotice={(text) => store.notify(text)}
            onFirstCargo={onFirstCargo}
            onOpenPallet={() => store.notify(NOT_AVAILABLE_YET)}
            onDownload={files.download}
            lastStorageError={storageError}
            request={cargoRequest}
            onDialogClose={onDialogClose}
          />
        ) : tab === 'equipment' ? (
          <EquipmentTab
            project={project}
            experience={experience}
            onSaveEquipment={(equipment, containers, recalculate) => store.calculations.save_equipment(equipment, containers, recalculate)}
            onOpenExternal={onOpenExternal}
          />
        ) : (
          <ChecksTab
            project={project}
            plan={plan}
            planStatus={status}
            container={container}
            busy={runs.busy}
            axleSearching={runs.axleSearching}
            canEdit={canEdit}
            onBalanceAxles={() => store.calculations.balance_axle_loads()}
            onOpenCargo={(rowId) => request_cargo(store, 'row', rowId)}
            onOpenLink={onOpenExternal}
          />
        )}
      </div>
    </section>
  )
}
