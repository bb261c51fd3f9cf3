// The one table from an error code to the message the user reads. Texts are source texts,
// translated when shown; unknown and absent codes get the general text.
import { msg } from '../../engine/i18n/messages'
import { SharedLimits } from '../../engine/limits/sharedLimits'

export const GENERAL_ERROR = msg('Операция не выполнена. Ваши данные не изменены.')

/** The page's own code of a write refused because a save or the automatic copy is still being written: no other program holds the file. */
export const SAVE_RUNNING = 'save_running'

const MESSAGES: Readonly<Record<string, string>> = {
  not_found: msg('Файл не найден. Возможно, его переместили или удалили.'),
  permission_denied: msg('Нет доступа к выбранной папке или файлу. Выберите другое место.'),
  file_changed: msg('Другая программа изменила этот файл. Используйте «Сохранить как», чтобы сохранить обе копии.'),
  file_locked: msg('Файл используется другой программой. Закройте её и попробуйте снова.'),
  [SAVE_RUNNING]: msg('Сохранение ещё записывается. Дождитесь его окончания и попробуйте снова.'),
  disk_full: msg('Недостаточно места на диске. Файл не изменён.'),
  write_failed: msg('Не удалось записать файл. Исходный файл не изменён.'),
  replace_failed: msg('Не удалось заменить файл. Исходный файл не изменён.'),
  invalid_extension: msg('Выберите файл .stowra или .json.'),
  symlink_refused: msg('Это ярлык или ссылка на файл. Выберите сам файл.'),
  invalid_name: msg('Недопустимое имя файла. Уберите символы, обозначающие папки.'),
  recovery_conflict: msg('Копия восстановления изменилась в другом окне. Ничего не перезаписано.'),
  recovery_corrupt: msg('Не удалось прочитать копию восстановления. Исходная копия оставлена без изменений.'),
  recovery_unavailable: msg('Копия восстановления недоступна на этом устройстве.'),
  // The recovery directory is held by an exclusive lock of another running process.
  recovery_locked: msg('Копию восстановления сейчас использует другое окно или процесс Stowra. Закройте его и попробуйте снова.'),
  file_password: msg('Неверный пароль или повреждённый файл рабочего пространства. Ваши данные не изменены.'),
  wrong_password: msg('Неверный пароль или повреждённый файл рабочего пространства. Ваши данные не изменены.'),
  file_corrupt: msg('Файл повреждён или не является рабочим пространством Stowra. Текущая работа не изменена.'),
  corrupt: msg('Файл повреждён или не является рабочим пространством Stowra. Текущая работа не изменена.'),
  file_unsupported: msg('Файл создан более новой версией Stowra. Обновите приложение; текущая работа не изменена.'),
  unsupported_version: msg('Файл создан более новой версией Stowra. Обновите приложение; текущая работа не изменена.'),
  network: msg('Нет связи с сервером. Проверьте подключение к сети; ваши данные не изменены.'),
  timeout: msg('Сервер не ответил вовремя. Ваши данные не изменены; попробуйте позже.'),
  aborted: msg('Операция остановлена. Ваши данные не изменены.'),
  redirect_refused: msg('Ответ сервера не принят. Ваши данные не изменены.'),
  malformed_response: msg('Ответ сервера не принят. Ваши данные не изменены.'),
  request_too_large: msg('Данные слишком велики для отправки. Ничего не отправлено.'),
  response_too_large: msg('Ответ сервера слишком велик и не принят. Ваши данные не изменены.'),
  route_not_allowed: msg('Это действие не поддерживается в приложении.'),
  insecure_transport: msg('Не удалось установить защищённое соединение. Ваши данные не изменены.'),
  epoch_superseded: msg('Вход изменился во время операции. Повторите действие; ничего не записано.'),
  unknown_actor: msg('Сначала проверьте вход в Облако.'),
  actor_mismatch: msg('Вы вошли в другой аккаунт. Операция остановлена; ничего не записано.'),
  auth_pending_check_required: msg('Сначала проверьте вход. Повторно вводить пароль или код не нужно.'),
  // Only the close gate and the updater raise it: a close or update handshake is under way.
  session_busy: msg('Закрытие или обновление приложения уже выполняется. Подождите и попробуйте снова.'),
  vault_unavailable: msg('Защищённое хранилище системы недоступно. Ключ действует только до закрытия приложения.'),
  vault_locked: msg('Хранилище системы заблокировано. Разблокируйте его и попробуйте снова.'),
  vault_denied: msg('Система не дала приложению доступ к хранилищу. Ключ действует только до закрытия приложения.'),
  credential_missing: msg('Ключ OpenRouter не задан.'),
  credential_invalid: msg('Провайдер не принял ключ OpenRouter. Проверьте ключ и вставьте его снова.'),
  ai_busy: msg('AI ещё отвечает на предыдущее сообщение.'),
  ai_limit: msg('Запрос превышает ваши лимиты AI. Платный запрос не отправлен.'),
  unsupported: msg('Эта функция недоступна в вашей версии приложения.'),
  incompatible_bridge: msg('Версия приложения устарела. Обновите приложение; локальная работа доступна.'),
  invalid_request: GENERAL_ERROR,
  internal: GENERAL_ERROR,
}

// file_too_large names the limit of the operation that refused, which the host reports as `limitBytes`.
const WORKSPACE_TOO_LARGE = msg('Файл рабочего пространства должен быть меньше 75 МиБ.')
const TOO_LARGE_BY_LIMIT: ReadonlyMap<number, string> = new Map([
  [SharedLimits.cargoTableBytes, msg('Таблица груза должна быть меньше 10 МБ.')],
  [SharedLimits.projectJsonBytes, msg('Файл проекта должен быть меньше 25 МБ.')],
  [SharedLimits.workspaceFileBytes, WORKSPACE_TOO_LARGE],
])
const FILE_TOO_LARGE = msg('Файл слишком большой для этой операции. Ваши данные не изменены.')

export interface ErrorDetail {
  /** The byte limit that refused a file, when the host named one. */
  limitBytes?: number
}

export function errorMessage(code: string | null | undefined, detail: ErrorDetail = {}): string {
  if (code === 'file_too_large') {
    if (detail.limitBytes === undefined) return FILE_TOO_LARGE
    return TOO_LARGE_BY_LIMIT.get(detail.limitBytes) ?? FILE_TOO_LARGE
  }
  if (typeof code !== 'string' || !Object.hasOwn(MESSAGES, code)) return GENERAL_ERROR
  return MESSAGES[code]!
}
