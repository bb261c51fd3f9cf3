// The cargo commands for the cargo tab and its dialogs: the store's cargo room, so the list and the dialogs
// open, save and close rows the same way, and opening or closing any cargo dialog.
import type { CargoDialog } from '../../session/store/view'
import { usePlannerStore } from '../kit/usePlanner'

export function useCargoCommands() {
  const store = usePlannerStore()
  const onDialog = (next: CargoDialog | null) => (next ? store.open_dialog(next) : store.close_dialog())
  return { ...store.cargo, onDialog }
}
