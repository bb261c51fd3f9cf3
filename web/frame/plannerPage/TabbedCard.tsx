// The tabbed card of the planner page: cargo, transport and checks of the active project.
import { useEffect, useRef } from 'react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../../ui/kit/useLanguage'
import { CargoTabConnector } from '../../ui/cargo/CargoTabConnector'
import { EquipmentTabConnector } from '../../ui/transport/EquipmentTabConnector'
import { ChecksTabLabel } from '../../ui/checks/ChecksTab'
import { ChecksTabConnector } from '../../ui/checks/ChecksTabConnector'
import { SecuringPanelConnector } from '../../ui/securing/SecuringPanelConnector'
import { UnitCodesPanelConnector } from '../../ui/securing/UnitCodesPanelConnector'
import { stored_plan_status } from '../../session/calculation'
import { usePlanner, usePlannerStore } from '../../ui/kit/usePlanner'
import { useActivePlan, useActiveProject } from '../../ui/kit/selectors'
import { TAB_CARGO, TAB_TRANSPORT } from './compositionTexts'
import { open_dialog_of } from '../../session/store/dialogs'

export type PlannerTab = 'cargo' | 'equipment' | 'checks'

export function TabbedCard() {
  useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const tab = usePlanner((s) => s.preferences.tab ?? 'cargo')
  const cargoDialog = usePlanner((s) => open_dialog_of(s.view, 'cargo-form') !== null || open_dialog_of(s.view, 'cargo-import') !== null)
  const status = stored_plan_status(project, plan)
  const card = useRef<HTMLElement>(null)

  // The cargo form or import opened from elsewhere (the guide, the checks, the selection bar) brings the card into view.
  useEffect(() => {
    if (cargoDialog) card.current?.scrollIntoView?.({ block: 'nearest' })
  }, [cargoDialog])

  const choose = (next: PlannerTab) => store.set_preferences({ tab: next })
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
        {tab === 'cargo' ? <CargoTabConnector /> : tab === 'equipment' ? <EquipmentTabConnector /> : <ChecksTabConnector securingPanel={<SecuringPanelConnector />} unitCodesPanel={<UnitCodesPanelConnector />} />}
      </div>
    </section>
  )
}
