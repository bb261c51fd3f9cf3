// The fixed texts of plan sharing; the dictionaries translate them when they are shown.
import { msg } from '../../engine/i18n/messages'

export const PASSWORD_LENGTH_RULE = msg('Пароль ссылки должен содержать от {p0} до {p1} символов.')
export const INVALID_PROTECTION = msg('Неверные параметры защиты ссылки.')
export const INVALID_SHARE_URL = msg('Недопустимый адрес ссылки')
export const PLAN_NOT_CURRENT = msg('Сначала рассчитайте текущий план.')
export const SHARED_PLAN_UNREADABLE = msg('Не удалось открыть сохранённый план')
export const UPDATE_TO_MANAGE_LINKS = msg('Обновите приложение, чтобы управлять ссылками. Закройте это окно, сохраните рабочее пространство и откройте управление обновлениями.')
export const DAILY_LINK_LIMIT = msg(
  'Достигнут дневной лимит операций со ссылками. Просмотр списка и отзыв ссылок не расходуют лимит публичных просмотров. Повторите операцию позже.',
)
export const PASSWORD_UNCONFIGURED = msg('Защита паролем ещё не настроена на сервере. Незащищённая ссылка автоматически не создана.')
export const SIGN_IN_AGAIN = msg('Войдите в облачную учётную запись снова.')
export const LINKS_FAILED = msg('Не удалось обновить ссылки. Данные проекта не изменены.')

/** The dialog's line for a failure: the service's known refusals, then the page's own messages. */
export function shareFailureMessage(error: unknown): { text: string; values?: Record<string, string | number> } {
  const { code, status, name, message, values } = (typeof error === 'object' && error !== null ? error : {}) as {
    code?: unknown
    status?: unknown
    name?: unknown
    message?: unknown
    values?: Record<string, string | number>
  }
  if (code === 'client_update_required') return { text: UPDATE_TO_MANAGE_LINKS }
  if (code === 'quota_daily') return { text: DAILY_LINK_LIMIT }
  if (code === 'share_password_unconfigured' || code === 'share_password_unavailable') return { text: PASSWORD_UNCONFIGURED }
  if (status === 401) return { text: SIGN_IN_AGAIN }
  if (name === 'ShareError' && typeof message === 'string') return values ? { text: message, values } : { text: message }
  return { text: LINKS_FAILED }
}
