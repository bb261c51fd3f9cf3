// The fixed texts of the cloud copies and sync, and the one line each failure shows.
import { msg } from '../../../engine/i18n/messages'
import type { CloudSyncStatus } from '../../../session/cloudSync/cloudSync'
import { cloudFailureMessage } from '../../../session/cloud/cloudMessages'
import { COPY_OPENED, COPY_OPENED_SYNC_OFF } from '../../../session/cloudCopies/copiesPanel'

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
  opened: COPY_OPENED,
  openedSyncOff: COPY_OPENED_SYNC_OFF,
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

/** The message line of a failed panel operation: the cloud panel's one table. */
export function copiesFailureMessage(error: unknown): string {
  return cloudFailureMessage(error)
}
