// What the account area says for each state of the cloud sign-in. Titles,
// details and labels are source texts, translated when shown.
import { msg } from '../../engine/i18n/messages'

export type CloudNoticeStateName =
  | 'guest'
  | 'offline'
  | 'signingIn'
  | 'emailUnconfirmed'
  | 'totpRequired'
  | 'verifying'
  | 'active'
  | 'expired'
  | 'unavailable'
  | 'disabled'

export type NoticeTone = 'neutral' | 'info' | 'warning' | 'success'

export type CloudNoticeAction = 'signIn' | 'signUp' | 'retry' | 'checkAgain' | 'signOut' | 'continueLocal'

export interface CloudNotice {
  state: CloudNoticeStateName
  tone: NoticeTone
  title: string
  detail: string
  actions: CloudNoticeAction[]
  dataAccess: boolean
}

export interface CloudNoticeInput {
  featureEnabled: boolean
  session: 'signedOut' | 'provisional' | 'signedIn' | string
  network: 'online' | 'offline' | string
  busy: boolean
  mfaRequired: boolean
  emailUnconfirmed: boolean
  expired: boolean
  serviceUnavailable: boolean
}

export const cloudActionLabels: Readonly<Record<CloudNoticeAction, string>> = {
  signIn: msg('Войти'),
  signUp: msg('Создать аккаунт на сайте'),
  retry: msg('Повторить'),
  checkAgain: msg('Проверить снова'),
  signOut: msg('Выйти…'),
  continueLocal: msg('Продолжить на этом устройстве'),
}

// The first matching rule wins: a provisional session is being verified even
// while the network is away, and a missing network outranks everything else.
export function cloudNoticeState(input: CloudNoticeInput): CloudNoticeStateName {
  if (!input.featureEnabled) return 'disabled'
  if (input.session === 'provisional') return 'verifying'
  if (input.network === 'offline') return 'offline'
  if (input.busy) return 'signingIn'
  if (input.session === 'signedIn') return input.mfaRequired ? 'totpRequired' : 'active'
  if (input.emailUnconfirmed) return 'emailUnconfirmed'
  if (input.expired) return 'expired'
  if (input.serviceUnavailable) return 'unavailable'
  return 'guest'
}

const notices: Record<CloudNoticeStateName, Omit<CloudNotice, 'state'>> = {
  guest: {
    tone: 'neutral',
    title: msg('Облако не подключено'),
    detail: msg('Расчёт, 3D, файлы и PDF работают без входа. Облако нужно только для синхронизации, копий и защищённых 3D-ссылок.'),
    actions: ['signIn', 'signUp'],
    dataAccess: false,
  },
  offline: {
    tone: 'neutral',
    title: msg('Нет подключения к сети'),
    detail: msg('Облако недоступно, пока нет сети. Это не ошибка пароля. Локальная работа и файлы не затронуты.'),
    actions: ['retry'],
    dataAccess: false,
  },
  signingIn: {
    tone: 'info',
    title: msg('Выполняется вход…'),
    detail: msg('Дождитесь ответа сервера. Пароль и код отправляются один раз и не повторяются автоматически.'),
    actions: [],
    dataAccess: false,
  },
  emailUnconfirmed: {
    tone: 'warning',
    title: msg('Почта ещё не подтверждена'),
    detail: msg('Откройте письмо и подтвердите адрес на сайте, затем вернитесь сюда и войдите в приложении.'),
    actions: ['signIn'],
    dataAccess: false,
  },
  totpRequired: {
    tone: 'info',
    title: msg('Нужен код из приложения-аутентификатора'),
    detail: msg('Введите шестизначный код из приложения-аутентификатора, чтобы завершить вход.'),
    actions: [],
    dataAccess: false,
  },
  verifying: {
    tone: 'info',
    title: msg('Проверяем вход…'),
    detail:
      msg('Сервер принял вход, но проверка ещё не завершена. Данные облака откроются после проверки. Вводить пароль или код повторно не нужно.'),
    actions: ['checkAgain'],
    dataAccess: false,
  },
  active: {
    tone: 'success',
    title: msg('Облако подключено'),
    detail:
      msg('Синхронизация, копии и защищённые ссылки доступны. Вход не загружает ваши проекты: каждое действие вы выбираете сами.'),
    actions: ['signOut'],
    dataAccess: true,
  },
  expired: {
    tone: 'warning',
    title: msg('Срок входа истёк'),
    detail: msg('Войдите снова. Локальные проекты и файлы не затронуты.'),
    actions: ['signIn'],
    dataAccess: false,
  },
  unavailable: {
    tone: 'warning',
    title: msg('Сервис временно недоступен'),
    detail: msg('Сервер сейчас не отвечает. Это не значит, что пароль неверный. Локальная работа продолжается.'),
    actions: ['retry'],
    dataAccess: false,
  },
  disabled: {
    tone: 'neutral',
    title: msg('Вход недоступен'),
    detail: msg('Облако не настроено в этой сборке. Все локальные функции работают.'),
    actions: ['continueLocal'],
    dataAccess: false,
  },
}

export function cloudNotice(state: CloudNoticeStateName): CloudNotice {
  const notice = notices[state]
  return { state, ...notice, actions: [...notice.actions] }
}
