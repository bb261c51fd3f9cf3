// The command table's side of the native menu, as the start-up hands it to the desktop room: the table
// reads and runs on the assembled store, above the rooms.
import { i18n, t } from '../engine/i18n'
import { commandState } from '../session/commands/commandState'
import { dispatch_command } from '../session/commands/commandTable'
import { menuCommandStates, translateMenuLabels } from '../session/commands/menuCommands'
import type { MenuPort } from '../session/desktop/desktopPort'
import type { PlannerStore } from '../session/store/store'

export function desktopMenu(store: PlannerStore): MenuPort {
  return {
    states: () => menuCommandStates(commandState(store)),
    labels: () => translateMenuLabels((text) => t(text)),
    dispatch: (command) => dispatch_command(store, command),
    watch_language: (listener) => i18n.on_language_change(listener),
  }
}
