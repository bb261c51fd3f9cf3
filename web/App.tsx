// The planner's root component: the store, the desktop UI context and the application frame.
import { PlannerRoot } from './planner/app/root/PlannerRoot'
import { HostActionsProvider } from './planner/app/root/hostActions'
import { PlannerProvider } from './planner/app/state/usePlanner'
import type { PlannerStore } from './planner/app/state/store'
import type { DesktopShell } from './platform/desktop_shell'
import { DesktopUiProvider } from './platform/desktop_ui/DesktopUiProvider'

export function App({ shell, store, reload }: { shell: DesktopShell; store: PlannerStore; reload: () => void }) {
  return (
    <DesktopUiProvider shell={shell}>
      <HostActionsProvider value={shell.actions}>
        <PlannerProvider store={store}>
          <PlannerRoot platform={shell.runtime.platform} reload={reload} version={shell.app.version} />
        </PlannerProvider>
      </HostActionsProvider>
    </DesktopUiProvider>
  )
}
