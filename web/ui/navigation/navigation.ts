// Pure rules of the application frame: its pages, the save state the top bar shows and the sidebar's
// words on where the work is kept.
import { msg } from '../../engine/i18n/messages'

export type PageId = 'planner' | 'projects' | 'catalog' | 'help'

export interface SaveStateInput {
  storageError: boolean
  recoveryStatus: 'saved' | 'saving' | 'error' | 'idle' | string
  protectedWorkspace: boolean
  /** Already formatted in the interface locale; empty when unknown. */
  lastSavedTime: string
  /** Commits reach the automatic copy (false while the store is detached or after an unknown outcome). */
  copyWritten: boolean
  /** The workspace file holds everything the page shows. */
  fileCurrent: boolean
  /** An encrypted automatic copy waits for its password; nothing is written until it is entered. */
  copyLocked: boolean
  /** The automatic copy was read at start, or found missing: before that there is no state to tell. */
  copyRead: boolean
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
const SAVED_TO_FILE = msg('Сохранено в файл')
const SAVED_TO_FILE_TOOLTIP = msg('Файл содержит все изменения. Автоматическая копия на этом устройстве не обновлена.')
const NO_COPY = msg('Нет автоматической копии')
const NO_COPY_TOOLTIP = msg('Автоматическая копия на этом устройстве не записывается. Сохраните рабочее пространство в файл.')
const COPY_LOCKED = msg('Копия ждёт пароль')
const COPY_LOCKED_TOOLTIP = msg('Зашифрованная автоматическая копия ждёт пароль рабочего пространства. Пока он не введён, ничего не записывается.')

/** What the top bar's pill says of the automatic copy; nothing while the copy is still being read. */
export function save_state(input: SaveStateInput): SaveState | null {
  if (!input.copyRead) return null
  if (input.copyLocked) return { failed: false, label: COPY_LOCKED, tooltip: COPY_LOCKED_TOOLTIP }
  if (input.storageError) return { failed: true, label: NOT_SAVED, tooltip: NOT_SAVED }
  if (input.recoveryStatus === 'error' || !input.copyWritten) {
    // The copy is not what holds the work now: the file may, and then nothing is lost.
    if (input.fileCurrent) return { failed: false, label: SAVED_TO_FILE, tooltip: SAVED_TO_FILE_TOOLTIP }
    if (!input.copyWritten) return { failed: true, label: NO_COPY, tooltip: NO_COPY_TOOLTIP }
    return { failed: true, label: NOT_SAVED, tooltip: NOT_SAVED }
  }
  if (input.recoveryStatus === 'saved') {
    return {
      failed: false,
      label: input.protectedWorkspace ? msg('Зашифрованная автоматическая копия') : msg('На этом устройстве'),
      tooltip: SAVED_TOOLTIP,
    }
  }
  return { failed: false, label: UPDATING_COPY, tooltip: UPDATING_COPY }
}

/**
 * Whether the workspace in memory is the user's: read from the automatic copy or a file, worked on here, or
 * the fresh one of a first start. Not the stand-in the page holds while the copy is read, waits for its
 * password or could not be read: the project of that stand-in is in no copy, and the sidebar lists none of it.
 */
export function workspace_is_users(bootstrap: string, hasWork: boolean): boolean {
  return hasWork || bootstrap === 'absent'
}

export interface StorageCards {
  /** The text of the card "Your plans at hand". */
  copy: string
  /** The line under "Local Projects". */
  local: string
}

/** The sidebar's words on where the projects are kept: on this device while its automatic copy is written. */
export function storage_cards(copyWritten: boolean): StorageCards {
  if (copyWritten) return { copy: SAVED_TOOLTIP, local: msg('На этом устройстве') }
  return {
    copy: msg('Автоматическая копия на этом устройстве не ведётся. Сохраните рабочее пространство в файл, чтобы не потерять работу.'),
    local: msg('В этом окне и в сохранённых файлах'),
  }
}
