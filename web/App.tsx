// The planner's root component: the store, the desktop UI context, the workspace files and the frame.
import { PlannerRoot } from './planner/app/root/PlannerRoot'
import { HostActionsProvider } from './planner/app/root/hostActions'
import { PlannerProvider } from './planner/app/state/usePlanner'
import type { PlannerStore } from './planner/app/state/store'
import type { DesktopShell } from './platform/desktop_shell'
import { DesktopUiProvider } from './platform/desktop_ui/DesktopUiProvider'
import { WorkspaceFilesMount } from './platform/workspace_files'

export function App({ shell, store, reload }: { shell: DesktopShell; store: PlannerStore; reload: () => void }) {
  return (
    <DesktopUiProvider shell={shell}>
      <HostActionsProvider value={shell.actions}>
        <PlannerProvider store={store}>
          <WorkspaceFilesMount shell={shell}>
            <PlannerRoot platform={shell.runtime.platform} reload={reload} version={shell.app.version} />
          </WorkspaceFilesMount>
        </PlannerProvider>
      </HostActionsProvider>
    </DesktopUiProvider>
  )
}
