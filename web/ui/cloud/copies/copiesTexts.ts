// The fixed texts of the cloud copies and sync, and the one line each failure shows.
import { msg } from '../../../engine/i18n/messages'
import type { CloudSyncStatus } from '../../../session/cloudSync/cloudSync'

export const COPIES = {
  connectPersonal: msg('Подключить личное облако'),
  personalSpace: msg('Личное пространство'),
  organization: msg('Организация'),
  cloudVersion: msg('Облачная версия: {p0}'),
  reading: msg('Чтение облачной копии…'),
  unavailable: msg('Облачная копия сейчас недоступна.'),
  save: msg('Сохранить в облако'),
  saved: msg('Облачная копия сохранена: версия {p0}.'),
  load: msg('Загрузить облачную копию'),
  replace: msg('Заменить локальное рабочее пространство'),
  loadNotice: msg(
    'Загрузка заменит текущее локальное рабочее пространство. Если есть несохранённые изменения, сначала скачайте резервную копию JSON. Ваш личный ключ останется на этом устройстве.',
  ),
  opened: msg('Облачная копия открыта. Ваш личный ключ остался на этом устройстве.'),
  exportJson: msg('Скачать облачный JSON'),
  history: msg('История облачных версий'),
  version: msg('Версия {p0}'),
  noVersions: msg('Облачных версий пока нет.'),
  downloadJson: msg('Скачать JSON'),
  openLocally: msg('Открыть локально'),
  openConfirm: msg('Открыть эту облачную версию вместо текущего локального рабочего пространства?'),
  openVersion: msg('Открыть версию {p0}'),
  syncSwitch: msg('Автоматическая синхронизация проектов'),
  syncSessionOnly: msg('Синхронизация включена только на этот сеанс: настройку не удалось сохранить на этом устройстве.'),
  cancel: msg('Отмена'),
} as const

const SYNC_LINES: Partial<Record<CloudSyncStatus, string>> = {
  synced: msg('Проекты синхронизированы'),
  syncing: msg('Синхронизация проектов…'),
  conflict: msg('Синхронизация приостановлена: версии расходятся. Сохраните локальный JSON и выберите, какую копию открыть.'),
  workspace_changed: msg('Открыто другое рабочее пространство. Сохраните или откройте его облачную копию, прежде чем включать синхронизацию.'),
  error: msg('Синхронизация приостановлена. Проверьте подключение и включите её снова.'),
  offline: msg('Синхронизация приостановлена. Проверьте подключение и включите её снова.'),
}
const SYNC_IDLE = msg('Сначала сохраните или откройте облачную копию, затем включите автоматическую синхронизацию.')

export function syncStatusLine(status: CloudSyncStatus): string {
  return SYNC_LINES[status] ?? SYNC_IDLE
}

const BY_CODE: [readonly string[], string][] = [
  [['personal_space_unavailable', 'invalid_personal_space'], msg('Не удалось подключить личное облако. Локальные проекты сохранены.')],
  [['mfa_required', 'mfa_step_up_required'], msg('Подтвердите второй фактор, чтобы продолжить.')],
  [['session_refreshed_retry'], msg('Сеанс обновлён. Повторите действие: изменения не сохранены, списаний не было.')],
  [['local_changed'], msg('Локальные данные изменились во время загрузки. Попробуйте открыть облачную копию снова.')],
  [['personal_ai_pending'], msg('AI ещё отвечает на предыдущее сообщение.')],
]
const BY_STATUS: [number, string][] = [
  [409, msg('Облачная копия изменилась. Сохраните локальную резервную копию JSON и загрузите облачную версию, прежде чем сохранять снова.')],
  [401, msg('Срок облачного сеанса истёк. Войдите снова.')],
  [403, msg('У вас нет прав на это действие в этой организации.')],
  [429, msg('Достигнут дневной лимит облака. Попробуйте позже; дополнительных списаний нет.')],
  [413, msg('Рабочее пространство превышает лимит облачного хранилища.')],
]
const OTHER_FAILURE = msg('Облачная операция не удалась. Локальные данные сохранены; автоматического повтора нет.')

/** The message line of a failed panel operation; the first rule that matches wins. */
export function copiesFailureMessage(error: unknown): string {
  const { code, status } = (typeof error === 'object' && error !== null ? error : {}) as { code?: unknown; status?: unknown }
  for (const [codes, text] of BY_CODE) if (typeof code === 'string' && codes.includes(code)) return text
  for (const [wanted, text] of BY_STATUS) if (status === wanted) return text
  return OTHER_FAILURE
}
