// What the user is told about the recovery copy: tone, title, detail and the actions that fit its state.
import { msg } from '../../engine/i18n/messages'
import type { RecoveryState } from '../../session/recovery/recoveryController'

export type NoticeTone = 'success' | 'info' | 'warning' | 'danger'
export type NoticeAction = 'unlock' | 'openOther' | 'exportOriginal' | 'openCopy' | 'exportCopy' | 'retry' | 'reload' | 'saveAs' | 'startNew' | 'dismiss'
/**
 * "setAside": the copy read at start was an older valid one because a damaged newer one was set aside;
 * "heldWorking": another process holds the store, and the user works on a file opened meanwhile;
 * "readable": the store cannot be written, but its last copy can be read and has not been opened.
 */
export type NoticeState = RecoveryState | 'setAside' | 'heldWorking' | 'readable'

export interface RecoveryNotice {
  state: NoticeState
  tone: NoticeTone
  title: string
  detail: string
  actions: NoticeAction[]
  blocksEditing: boolean
  /** Announced as an alert rather than a status. */
  alert: boolean
}

interface Row {
  tone: NoticeTone
  title: string
  detail: string
  actions: (hasOriginal: boolean) => NoticeAction[]
  blocksEditing: boolean
}

const ROWS: Record<NoticeState, Row> = {
  ready: {
    tone: 'success',
    title: msg('Копия восстановления в порядке'),
    detail: msg('Последняя копия на этом устройстве прочитана и актуальна.'),
    actions: () => [],
    blocksEditing: false,
  },
  locked: {
    tone: 'info',
    title: msg('Копия восстановления зашифрована'),
    detail: msg('Введите пароль рабочего пространства, чтобы продолжить. Пароль не сохраняется на диск.'),
    actions: () => ['unlock', 'openOther'],
    blocksEditing: true,
  },
  held: {
    tone: 'warning',
    title: msg('Копией восстановления пользуется другой процесс Stowra'),
    detail: msg('Хранилище копии восстановления на этом компьютере занято другим процессом Stowra. Закройте его и прочитайте копию снова. Копия не изменена.'),
    actions: () => ['retry', 'openOther'],
    blocksEditing: true,
  },
  heldWorking: {
    tone: 'warning',
    title: msg('Копией восстановления пользуется другой процесс Stowra'),
    detail: msg('Работа продолжается, но автоматическая копия не записывается, пока хранилище занято другим процессом Stowra. Сохраните файл самостоятельно.'),
    actions: () => ['saveAs'],
    blocksEditing: false,
  },
  corrupt: {
    tone: 'danger',
    title: msg('Не удалось прочитать копию восстановления'),
    detail: msg('Исходная копия оставлена без изменений. Сохраните её отдельно и откройте другой файл; новый сеанс начинайте только намеренно.'),
    actions: (hasOriginal) => [...(hasOriginal ? (['exportOriginal'] as const) : []), 'openOther', 'retry', 'startNew'],
    blocksEditing: true,
  },
  unavailable: {
    tone: 'warning',
    title: msg('Копия восстановления недоступна'),
    detail: msg('Приложение не может записать копию на этом устройстве. Работа продолжается, но сохраните файл самостоятельно.'),
    actions: () => ['saveAs', 'retry'],
    blocksEditing: false,
  },
  readable: {
    tone: 'warning',
    title: msg('Копию восстановления можно прочитать, но не записать'),
    detail: msg('Последнюю копию на этом устройстве можно открыть или сохранить в файл. Новая автоматическая копия записываться не будет: сохраняйте работу в файл самостоятельно.'),
    actions: () => ['openCopy', 'exportCopy', 'saveAs'],
    blocksEditing: false,
  },
  conflict: {
    tone: 'warning',
    title: msg('Копия восстановления изменилась в другом окне'),
    detail: msg('Другое окно или экземпляр записал свою копию. Ничего не перезаписано: сохраните текущую работу в новый файл или перечитайте копию.'),
    actions: () => ['saveAs', 'reload'],
    blocksEditing: false,
  },
  setAside: {
    tone: 'warning',
    title: msg('Повреждённая копия восстановления отложена'),
    detail: msg('Восстановлена последняя исправная копия на этом устройстве. Повреждённая копия сохранена без изменений; сохраните её отдельно, если она нужна.'),
    actions: (hasOriginal) => [...(hasOriginal ? (['exportOriginal'] as const) : []), 'dismiss'],
    blocksEditing: false,
  },
}

export const ACTION_LABELS: Record<NoticeAction, string> = {
  unlock: msg('Ввести пароль'),
  openOther: msg('Открыть другой файл'),
  exportOriginal: msg('Сохранить исходную копию'),
  openCopy: msg('Открыть копию'),
  exportCopy: msg('Сохранить копию в файл…'),
  retry: msg('Прочитать снова'),
  reload: msg('Перечитать копию'),
  saveAs: msg('Сохранить как…'),
  startNew: msg('Начать новый сеанс…'),
  dismiss: msg('Скрыть'),
}

const ALERT_STATES = new Set<NoticeState>(['corrupt', 'unavailable', 'conflict', 'held', 'heldWorking', 'readable'])

export function recovery_notice(state: NoticeState, hasOriginal: boolean): RecoveryNotice {
  const row = ROWS[state]
  return { state, tone: row.tone, title: row.title, detail: row.detail, actions: row.actions(hasOriginal), blocksEditing: row.blocksEditing, alert: ALERT_STATES.has(state) }
}

/** The notice of a pending encrypted copy, as the unlock dialog shows it. */
export function unlock_notice(hasOriginal: boolean): RecoveryNotice {
  const notice = recovery_notice('locked', hasOriginal)
  return { ...notice, actions: [...(hasOriginal ? (['exportOriginal'] as const) : []), ...notice.actions, 'startNew'] }
}

export interface NoticePlacement {
  /** The notice shown, or null. */
  notice: RecoveryNotice | null
  /** The recovery error shown in the banner while no notice is shown. */
  banner: string | null
}

/** Where the recovery state shows: the panel or dialog while blocked or pending, above the planner otherwise. */
export function place_recovery_notice(s: {
  recoveryState: RecoveryState
  recoveryBlocked: boolean
  pending: unknown
  hasOriginal: boolean
  setAside: boolean
  recoveryError: string | null
  /** The page holds work: without it there is nothing to save, and "Save as…" is not offered. */
  hasWork: boolean
  /** The store cannot be written but holds a copy that can be read and has not been opened. */
  readableCopy?: boolean
}): NoticePlacement {
  if (s.pending !== null) return { notice: unlock_notice(s.hasOriginal), banner: null }
  const shown = (notice: RecoveryNotice): NoticePlacement => ({
    notice: s.hasWork ? notice : { ...notice, actions: notice.actions.filter((action) => action !== 'saveAs') },
    banner: null,
  })
  if (s.recoveryState === 'held' && !s.recoveryBlocked) return shown(recovery_notice('heldWorking', s.hasOriginal))
  if (s.recoveryState === 'unavailable' && s.readableCopy === true && !s.recoveryBlocked) return shown(recovery_notice('readable', s.hasOriginal))
  if (s.recoveryBlocked || s.recoveryState === 'unavailable' || s.recoveryState === 'conflict') return shown(recovery_notice(s.recoveryState, s.hasOriginal))
  if (s.setAside) return { notice: recovery_notice('setAside', s.hasOriginal), banner: null }
  return { notice: null, banner: s.recoveryError }
}

export const START_NEW_TITLE = msg('Начать новый сеанс?')
export const START_NEW_DETAIL = msg('Прежняя копия восстановления будет заменена. Файлы, сохранённые на компьютере, останутся.')
export const START_NEW_ORIGINAL_HINT = msg('Сначала сохраните исходную копию отдельным файлом.')
export const START_NEW_CANCEL = msg('Не начинать')
export const START_NEW_CONFIRM = msg('Да, начать новый сеанс')
export const BANNER_ACTION = msg('Сохранить рабочее пространство')
