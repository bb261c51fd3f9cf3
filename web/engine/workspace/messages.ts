// The fixed source-language (Russian) texts of workspace files, snapshots, layout history and the
// personal AI records. They are the same for every cause in their class, so a refusal never tells
// anything about a file's contents; the dictionaries translate them when they are shown.
import { msg } from '../i18n/messages'

export const FILE_DAMAGED = msg('Файл рабочего пространства Stowra повреждён. Ваши данные не изменены.')
export const VERSION_UNSUPPORTED = msg('Эта версия файла рабочего пространства не поддерживается. Обновите Stowra.')
export const SNAPSHOT_TOO_LARGE = msg('Рабочее пространство должно быть меньше 50 МиБ.')
export const FILE_TOO_LARGE = msg('Файл рабочего пространства должен быть меньше 75 МиБ.')
export const PASSWORD_RULE = msg('Введите пароль длиной от 8 до 1024 символов.')
export const WRONG_PASSWORD = msg('Неверный пароль или повреждённый файл рабочего пространства. Ваши данные не изменены.')
export const KEY_NEEDS_PASSWORD = msg('Задайте пароль рабочего пространства, чтобы сохранить API-ключи.')

export const HISTORY_CORRUPTED = msg('История загрузки повреждена')

export const COMPANY_PROFILE_INVALID = msg('Неверный профиль компании или логотип.')

export const AI_SETTINGS_DAMAGED = msg('Настройки личного AI повреждены.')
export const AI_CONVERSATIONS_DAMAGED = msg('Сохранённые разговоры с личным AI повреждены.')
export const AI_REQUEST_INTERRUPTED = msg(
  'Запрос прерван при закрытии или восстановлении рабочего пространства. Автоматического повтора нет; проверьте списания в OpenRouter.',
)
export { AI_PROPOSAL_NEEDS_ACTIONS, AI_RELOCATE_WITH_GOAL, AI_REPLY_CONTRADICTORY, AI_RESTORE_ALONE } from '../solvers/proposalTexts'

/** A refusal of the workspace layer; its message is one of the texts above. */
export class WorkspaceError extends Error {
  override name = 'WorkspaceError'
}

export function fail(message: string): never {
  throw new WorkspaceError(message)
}
