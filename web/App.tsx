// The planner's root component: the store's page until the full planner page is composed.
import { PlannerRoot } from './planner/app/root/PlannerRoot'
import { PlannerProvider } from './planner/app/state/usePlanner'
import type { PlannerStore } from './planner/app/state/store'
import type { DesktopShell } from './platform/desktop_shell'
import { DesktopIntegration } from './platform/DesktopIntegration'

export function App({ shell, store, reload }: { shell: DesktopShell; store: PlannerStore; reload: () => void }) {
  return (
    <PlannerProvider store={store}>
      <main data-testid="app-root" className="planner-root">
        <PlannerRoot platform={shell.runtime.platform} reload={reload} />
        <p className="app-version">Stowra {shell.app.version}</p>
        <DesktopIntegration shell={shell} closesWithoutLoss={() => store.controller.clean()} />
      </main>
    </PlannerProvider>
  )
}
