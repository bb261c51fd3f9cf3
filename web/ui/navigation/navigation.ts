// Pure rules of the application frame: its pages and the save state the top bar shows.
import { msg } from '../../engine/i18n/messages'

export type PageId = 'planner' | 'projects' | 'catalog' | 'help'

export interface SaveStateInput {
  storageError: boolean
  recoveryStatus: 'saved' | 'saving' | 'error' | 'idle' | string
  protectedWorkspace: boolean
  /** Already formatted in the interface locale; empty when unknown. */
  lastSavedTime: string
}

export interface SaveState {
  failed: boolean
  label: string
  tooltip: string
  params?: Record<string, string>
}

const NOT_SAVED = msg('Не сохранено')
const UPDATING_COPY = msg('Обновляется автоматическая копия…')
export const SAVED_TOOLTIP = msg('Автоматическая копия на этом устройстве. Сохраните рабочее пространство в файл, чтобы перенести его.')
export const SAVED_AT = msg('Сохранено{p0}')
export const SAVED_AT_PREFIX = msg('в')

export function save_state(input: SaveStateInput): SaveState {
  if (input.storageError || input.recoveryStatus === 'error') return { failed: true, label: NOT_SAVED, tooltip: NOT_SAVED }
  if (input.recoveryStatus === 'saved') {
    return {
      failed: false,
      label: input.protectedWorkspace ? msg('Зашифрованная автоматическая копия') : msg('На этом устройстве'),
      tooltip: SAVED_TOOLTIP,
    }
  }
  return { failed: false, label: UPDATING_COPY, tooltip: UPDATING_COPY }
}
