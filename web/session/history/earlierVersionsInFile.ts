// The way on when the layout histories fill the workspace: the workspace, every version included, is saved to
// a new file the user names (proposed beside the file it came from), and then goes on, without a file, with
// each project's current version and its anchor. The new file keeps the earlier versions; the file the
// workspace came from is never written over unasked, and nothing is cut from the workspace without that save.
import { fill_placeholders } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { workspace_has_earlier_versions, workspace_without_earlier_versions, type WorkspaceSnapshot } from '../../engine/workspace'
import { errorMessage, SAVE_RUNNING } from '../../host/services/errorMessage'

export const KEEP_VERSIONS_IN_FILE = msg('Сохранить прежние версии в файл…')
// The name proposed for the file of the earlier versions: the current file's name with this added.
export const VERSIONS_FILE_NAME = msg('{p0} (прежние версии)')
export const VERSIONS_KEPT_IN_FILE = msg(
  'Прежние версии сохранены в файле {p0}. Рабочее пространство продолжается с текущими версиями и без файла: повторите изменение и сохраните рабочее пространство под новым именем.',
)

/** What keeping the earlier versions in a file needs of the workspace controller and the store. */
export interface VersionsFileHost {
  /** Saves the workspace to a new file the save panel asks for, proposing `name`; resolves to how that ended. */
  saveToNewFile(name: string): Promise<{ status: string; code?: string }>
  translate(text: string): string
  /** The workspace as it was saved, and the name of the file it went to. */
  snapshot(): WorkspaceSnapshot
  fileName(): string
  /** Commits and adopts a snapshot as the workspace, without a file. */
  restore(snapshot: WorkspaceSnapshot): Promise<void>
  notify(text: string, params?: Record<string, string>): void
}

/** The current file's name without its extension, followed by the words for the earlier versions. */
function versionsFileName(host: VersionsFileHost): string {
  const stem = host.fileName().replace(/\.(stowra|json)$/i, '')
  // Filled as a value, never as a replacement pattern: a name may hold "$&" or "$'".
  return `${fill_placeholders(host.translate(VERSIONS_FILE_NAME), { p0: stem })}.stowra`
}

export function createVersionsFile(host: VersionsFileHost) {
  /** Keeps the earlier versions in the saved file and goes on without them; false when nothing changed. */
  async function keep_earlier_versions_in_file(): Promise<boolean> {
    if (!workspace_has_earlier_versions(host.snapshot().workspace)) return false
    const outcome = await host.saveToNewFile(versionsFileName(host))
    if (outcome.status !== 'saved') {
      // Refused before any panel opened (a save or the automatic copy still being written): the notice says why.
      if (outcome.status === 'error' && (outcome.code === SAVE_RUNNING || outcome.code === 'recovery_unavailable')) host.notify(errorMessage(outcome.code))
      return false
    }
    const saved = host.snapshot()
    const file = host.fileName()
    try {
      await host.restore({ ...saved, workspace: workspace_without_earlier_versions(saved.workspace) })
    } catch (error) {
      host.notify(error instanceof Error ? error.message : String(error))
      return false
    }
    host.notify(VERSIONS_KEPT_IN_FILE, { p0: file })
    return true
  }

  return { keep_earlier_versions_in_file }
}
