// A change refused because the workspace would pass its size limit: the storage error says so and, when the
// layout histories hold earlier versions, names the way on (keeping them in a file, in the history room).
import { msg } from '../../engine/i18n/messages'
import { SNAPSHOT_TOO_LARGE, workspace_has_earlier_versions, type Workspace } from '../../engine/workspace'
import type { StorageError } from './plannerState'

export const WORKSPACE_FULL = msg('Изменение не применено: с ним рабочее пространство стало бы больше 50 МиБ.')
export const EARLIER_VERSIONS_TAKE_ROOM = msg('Больше всего места занимают прежние версии истории раскладки: сохраните их в файл и продолжайте без них.')

/** The storage error of a commit refused for the size of `workspace`'s snapshot; null for any other failure. */
export function full_workspace_error(error: unknown, workspace: Workspace): StorageError | null {
  if (!(error instanceof Error) || error.message !== SNAPSHOT_TOO_LARGE) return null
  return workspace_has_earlier_versions(workspace) ? { text: WORKSPACE_FULL, detail: EARLIER_VERSIONS_TAKE_ROOM } : { text: WORKSPACE_FULL }
}
