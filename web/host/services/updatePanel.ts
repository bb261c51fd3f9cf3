// What the update section of the application popover shows for an update status.
import { msg } from '../../engine/i18n/messages'
import type { UpdateStatus } from './updates'

export type UpdateTone = 'neutral' | 'info' | 'success' | 'danger'
export type UpdateButtonId = 'check' | 'cancel' | 'install'

/** A text to translate with its parameters. */
export interface PanelText {
  text: string
  params?: Record<string, string>
}

export interface UpdateButton {
  id: UpdateButtonId
  label: string
}

export interface UpdatePanelModel {
  visible: true
  version: string | null
  title: PanelText | null
  detail: string | null
  busy: boolean
  tone: UpdateTone
  buttons: UpdateButton[]
}

export interface UpdatePanelFlags {
  checked: boolean
  installError: string | null
  installing: boolean
}

const TURNED_OFF = msg('В этой предварительной версии обновления отключены.')

const MESSAGES: Readonly<Record<string, string>> = {
  network: msg('Не удалось проверить обновления. Проверьте подключение к интернету.'),
  insecure_transport: msg('Источник обновлений не прошёл проверку безопасности. Обновление не установлено.'),
  malformed_response: msg('Источник обновлений ответил непонятным для приложения образом. Обновление не установлено.'),
  unsupported: TURNED_OFF,
  write_failed: msg('Не удалось подготовить установку. Приложение осталось открытым, ваши данные не изменены.'),
  not_found: msg('Подготовленного обновления нет. Проверьте обновления ещё раз.'),
  session_busy: msg('Сейчас уже открыт другой вопрос о закрытии. Закройте его и повторите попытку.'),
}

/** The source text of the message for an update error code. */
export function updateErrorMessage(code: string | null | undefined): string {
  return (code != null && Object.hasOwn(MESSAGES, code) ? MESSAGES[code] : undefined) ?? msg('Не удалось обновить приложение. Ничего не изменено.')
}

const CHECK: UpdateButton = { id: 'check', label: msg('Проверить обновления') }
const CANCEL: UpdateButton = { id: 'cancel', label: msg('Отмена') }
const INSTALL: UpdateButton = { id: 'install', label: msg('Установить обновление') }
const DECLINE: UpdateButton = { id: 'cancel', label: msg('Отказаться от обновления') }

const withVersion = (version: string | null, text: string, fallback: string): PanelText =>
  version !== null ? { text, params: { p0: version } } : { text: fallback }

export function updatePanelModel(status: UpdateStatus, flags: UpdatePanelFlags): UpdatePanelModel {
  const version = status.version
  const base = { visible: true as const, version, detail: null, busy: false }
  if (flags.installError) {
    return { ...base, tone: 'danger', title: { text: updateErrorMessage(flags.installError) }, buttons: status.state === 'ready' ? [INSTALL, DECLINE] : [CHECK] }
  }
  switch (status.state) {
    case 'disabled':
      return { ...base, tone: 'neutral', title: { text: TURNED_OFF }, buttons: [] }
    case 'idle':
      return { ...base, tone: 'neutral', title: flags.checked ? { text: msg('У вас последняя версия.') } : null, buttons: [CHECK] }
    case 'checking':
      return { ...base, tone: 'info', title: { text: msg('Проверка обновлений…') }, busy: true, buttons: [CANCEL] }
    case 'available':
      return { ...base, tone: 'info', title: withVersion(version, msg('Доступна версия {p0}.'), msg('Доступно обновление')), busy: true, buttons: [CANCEL] }
    case 'downloading':
      return { ...base, tone: 'info', title: withVersion(version, msg('Загрузка версии {p0}…'), msg('Загрузка обновления…')), busy: true, buttons: [CANCEL] }
    case 'ready':
      return {
        ...base,
        tone: 'success',
        title: withVersion(version, msg('Версия {p0} готова к установке.'), msg('Обновление готово к установке.')),
        detail: msg('Сначала сохраните рабочую область. Перед перезапуском приложение спросит о несохранённых изменениях.'),
        busy: flags.installing,
        buttons: flags.installing ? [] : [INSTALL, DECLINE],
      }
    case 'error': {
      const code = status.error?.code ?? 'internal'
      return { ...base, tone: 'danger', title: { text: updateErrorMessage(code) }, buttons: code === 'unsupported' ? [] : [CHECK] }
    }
  }
}
