// A button's view of one command of the command table: the row's label, whether the row lets it run now,
// its shortcut as the native menu shows it on this platform, and the run itself. A button of a command
// reads all of these here, so its label, state and shortcut hint never drift from the menu's.
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { command_state_of } from '../../session/commands/commandState'
import { commandRow, run_command, type MenuCommand } from '../../session/commands/commandTable'
import { shortcutLabel } from '../../session/commands/menuCommands'
import { useDesktopUi } from './desktopUi'
import { useLanguage } from './useLanguage'
import { usePlanner, usePlannerStore } from './usePlanner'

const WITH_SHORTCUT = msg('{p0} ({p1})')

export interface CommandView {
  /** The row's label, translated. */
  label: string
  /** The shortcut as the menu shows it; empty where the command has none. */
  shortcut: string
  /** The label with the shortcut, for a tooltip; the label alone where the command has none. */
  hint: string
  enabled: boolean
  run(): void
}

export function useCommand(id: MenuCommand): CommandView {
  useLanguage()
  const store = usePlannerStore()
  const { platform } = useDesktopUi().runtime
  const row = commandRow(id)
  const enabled = usePlanner((s) => row.enabled(command_state_of(s)))
  const label = t(row.label)
  const shortcut = shortcutLabel(id, platform)
  return { label, shortcut, hint: shortcut === '' ? label : t(WITH_SHORTCUT, { p0: label, p1: shortcut }), enabled, run: () => run_command(store, id) }
}
