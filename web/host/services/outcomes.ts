// The page's one result shape of file, export and link actions, read from a host reply or a
// save status, and the notice each outcome gives.
import { msg } from '../../engine/i18n/messages'
import type { CommandOutcome } from '../contract/hostTypes'
import { errorMessage } from './errorMessage'

export type Delivery = 'durable' | 'download'
export type OperationOutcome =
  | { status: 'ok'; delivery: Delivery }
  | { status: 'cancelled' }
  | { status: 'error'; code: string; limitBytes?: number }

export type Operation = 'save' | 'saveAs' | 'open' | 'exportPdf' | 'exportFile' | 'saveManual' | 'exportRecovery'
export type NoticeTone = 'success' | 'info' | 'error'

export interface OperationNotice {
  message?: string
  tone?: NoticeTone
  settlesSave: boolean
  replacesWorkspace: boolean
}

function errorOutcome(error: { code: string; detail?: Record<string, unknown> }): OperationOutcome {
  const limit = error.detail?.limitBytes
  return typeof limit === 'number' && Number.isFinite(limit) ? { status: 'error', code: error.code, limitBytes: limit } : { status: 'error', code: error.code }
}

export function toOperationOutcome(reply: CommandOutcome, delivery?: Delivery): OperationOutcome {
  if (reply.ok) {
    const value = reply.value as { delivery?: unknown } | null | undefined
    const given = delivery ?? (value && typeof value === 'object' && value.delivery === 'download' ? 'download' : 'durable')
    return { status: 'ok', delivery: given }
  }
  if ('cancelled' in reply) return { status: 'cancelled' }
  return errorOutcome(reply.error)
}

export type SaveStatus =
  | { status: 'saved' }
  | { status: 'download-started' }
  | { status: 'cancelled' }
  | { status: 'error'; code?: string; error?: { code: string; detail?: Record<string, unknown> } }

export function saveStatusOutcome(status: SaveStatus): OperationOutcome {
  switch (status.status) {
    case 'saved':
      return { status: 'ok', delivery: 'durable' }
    case 'download-started':
      return { status: 'ok', delivery: 'download' }
    case 'cancelled':
      return { status: 'cancelled' }
    default:
      if (status.error) return errorOutcome(status.error)
      return { status: 'error', code: status.code ?? 'internal' }
  }
}

const TEXTS: Readonly<Record<Operation, { success: string; download?: string }>> = {
  save: {
    success: msg('Рабочее пространство сохранено в ваш файл.'),
    download: msg('Загрузка копии началась. Браузер не подтверждает, что она записана на диск: проверьте папку загрузок.'),
  },
  saveAs: {
    success: msg('Рабочее пространство сохранено в ваш файл.'),
    download: msg('Загрузка копии началась. Браузер не подтверждает, что она записана на диск: проверьте папку загрузок.'),
  },
  open: { success: msg('Рабочее пространство открыто.') },
  exportPdf: { success: msg('PDF сохранён.'), download: msg('Загрузка PDF началась. Браузер не подтверждает, что он записан на диск.') },
  exportFile: { success: msg('Файл сохранён.'), download: msg('Загрузка файла началась. Браузер не подтверждает, что он записан на диск.') },
  saveManual: { success: msg('Руководство сохранено.'), download: msg('Загрузка руководства началась.') },
  exportRecovery: { success: msg('Исходная копия восстановления сохранена.'), download: msg('Загрузка копии восстановления началась.') },
}

const RECOVERY_EXPORT_ERRORS: Readonly<Record<string, string>> = {
  not_found: msg('Исходная копия восстановления не найдена. Ваши данные не изменены.'),
  file_changed: msg('Исходная копия восстановления изменилась или исчезла, поэтому её нельзя сохранить. Ваши данные не изменены.'),
}

export function operationNotice(operation: Operation, outcome: OperationOutcome): OperationNotice {
  if (outcome.status === 'cancelled') return { settlesSave: false, replacesWorkspace: false }
  if (outcome.status === 'error') {
    const special = operation === 'exportRecovery' && Object.hasOwn(RECOVERY_EXPORT_ERRORS, outcome.code) ? RECOVERY_EXPORT_ERRORS[outcome.code] : undefined
    const detail = outcome.limitBytes === undefined ? {} : { limitBytes: outcome.limitBytes }
    return { message: special ?? errorMessage(outcome.code, detail), tone: 'error', settlesSave: false, replacesWorkspace: false }
  }
  const durable = outcome.delivery !== 'download'
  const texts = TEXTS[operation]
  return {
    message: durable ? texts.success : (texts.download ?? texts.success),
    tone: durable ? 'success' : 'info',
    settlesSave: durable && (operation === 'save' || operation === 'saveAs'),
    replacesWorkspace: operation === 'open',
  }
}
