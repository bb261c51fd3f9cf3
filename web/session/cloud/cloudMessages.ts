// The one line a failed cloud call shows in the cloud panel.
import { msg } from '../../engine/i18n/messages'
import { CloudError } from '../../host/contract/cloudError'

const BY_CODE: Readonly<Record<string, string>> = {
  personal_space_unavailable: msg('Не удалось подключить личное облако. Локальные проекты сохранены.'),
  invalid_personal_space: msg('Не удалось подключить личное облако. Локальные проекты сохранены.'),
  mfa_required: msg('Подтвердите второй фактор, чтобы продолжить.'),
  mfa_step_up_required: msg('Подтвердите второй фактор, чтобы продолжить.'),
  session_refreshed_retry: msg('Сеанс обновлён. Повторите действие: ничего не сохранено и ничего не списано.'),
  local_changed: msg('Локальные данные изменились во время загрузки. Откройте облачную копию ещё раз.'),
  personal_ai_pending: msg('ИИ ещё отвечает на предыдущее сообщение.'),
}

const BY_STATUS: Readonly<Record<number, string>> = {
  409: msg('Облачная копия изменилась. Сохраните локальную резервную копию JSON и загрузите облачную версию, прежде чем сохранять снова.'),
  401: msg('Сеанс облака истёк. Войдите снова.'),
  403: msg('У вас нет прав на это действие в этой организации.'),
  429: msg('Дневной лимит облака исчерпан. Попробуйте позже; дополнительных списаний нет.'),
  413: msg('Рабочая область превышает лимит облачного хранилища.'),
}

const FAILED = msg('Облачная операция не удалась. Локальные данные сохранены; автоматического повтора нет.')
const NO_CONNECTION = msg('Не удалось связаться с облаком. Проверьте подключение к сети. Локальная работа и файлы не затронуты.')

export function cloudFailureMessage(error: unknown): string {
  if (!(error instanceof CloudError)) return FAILED
  return BY_CODE[error.code] ?? BY_STATUS[error.status] ?? FAILED
}

const SIGN_IN_BY_CODE: Readonly<Record<string, string>> = {
  email_confirmation_required: msg('Подтвердите почту по ссылке из письма, затем войдите.'),
  password_policy: msg('Используйте пароль длиной не менее 12 символов.'),
}

/** A failed sign-in, registration or recovery: the sign-in rules first, then the panel's. */
export function signInFailureMessage(error: unknown): string {
  if (error instanceof CloudError) {
    const special = SIGN_IN_BY_CODE[error.code]
    if (special) return special
    if (error.status === 400 || error.status === 401) return msg('Не удалось войти или зарегистрироваться. Проверьте почту и пароль.')
    // Nothing answered: say so plainly rather than "the operation failed".
    if (error.status === 0) return NO_CONNECTION
  }
  return cloudFailureMessage(error)
}
