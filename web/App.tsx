// The planner's root component; stands in until the planner page lands.
import type { DesktopShell } from './platform/desktop_shell'

export function App({ shell }: { shell: DesktopShell }) {
  return (
    <main data-testid="app-root">
      Stowra {shell.app.version}
    </main>
  )
}
