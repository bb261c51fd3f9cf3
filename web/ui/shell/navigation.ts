// Pure rules of the application frame: the recent projects and the save state.
import { msg } from '../../engine/i18n/messages'
import type { Project } from '../../engine/core/model'

export type PageId = 'planner' | 'projects' | 'catalog' | 'help'
export const RECENT_PROJECT_COUNT = 4

/** Newest `updatedAt` first (the timestamps compare as text); at most four. */
export function recent_projects<P extends Pick<Project, 'updatedAt'>>(projects: readonly P[]): P[] {
  return sorted_by_update(projects).slice(0, RECENT_PROJECT_COUNT)
}

export function sorted_by_update<P extends Pick<Project, 'updatedAt'>>(projects: readonly P[]): P[] {
  return [...projects].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
}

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

export const NOT_SAVED = msg('Не сохранено')
export const UPDATING_COPY = msg('Обновляется автоматическая копия…')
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
