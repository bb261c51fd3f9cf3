// Opens a tab of the planner's tabbed card and scrolls the card into view.
import type { PlannerStore } from '../../session/store/store'

export function showPlannerTab(store: PlannerStore, tab: 'cargo' | 'equipment' | 'checks', block: ScrollLogicalPosition = 'nearest'): void {
  store.set_preferences({ tab })
  document.getElementById('planner-tabs')?.scrollIntoView?.({ block })
}
