// The planner's root component: the store's page until the full planner page is composed.
import { PlannerRoot } from './planner/app/root/PlannerRoot'
import { PlannerProvider } from './planner/app/state/usePlanner'
import type { PlannerStore } from './planner/app/state/store'
import type { DesktopShell } from './platform/desktop_shell'
import { WorkspaceFilesMount } from './platform/workspace_files'

export function App({ shell, store, reload }: { shell: DesktopShell; store: PlannerStore; reload: () => void }) {
  return (
    <PlannerProvider store={store}>
      <WorkspaceFilesMount shell={shell}>
        <main data-testid="app-root" className="planner-root">
          <PlannerRoot platform={shell.runtime.platform} reload={reload} />
          <p className="app-version">Stowra {shell.app.version}</p>
        </main>
      </WorkspaceFilesMount>
    </PlannerProvider>
  )
}
