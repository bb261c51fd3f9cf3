// The page's one road to the AI model service: every model list, key check and chat request of the
// personal AI features becomes a command of the host's AI broker, with a fresh request id, an abort that
// reaches the broker, and every failure reduced to one transport code. The key never passes here: the
// broker reads the stored one.
import { msg } from '../../engine/i18n/messages'
import type { DesktopBridge } from '../contract/commandMap'
import type { CommandOutcome } from '../contract/hostTypes'

export const AI_TRANSPORT_CODES = [
  'aborted',
  'timeout',
  'network',
  'credential_missing',
  'credential_invalid',
  'request_too_large',
  'response_too_large',
  'malformed_response',
  'ai_busy',
  'ai_limit',
  // A locked or refused keyring and a redirect are not connection faults: each keeps its own code, so the
  // user is not sent to check a connection that works.
  'vault_locked',
  'vault_denied',
  'redirect_refused',
  'unsupported',
  'internal',
] as const

export type AiTransportCode = (typeof AI_TRANSPORT_CODES)[number]

// Every code the broker may answer with that the page tells apart; "unsupported" and "internal" are the
// page's own.
const PASSED_ON: ReadonlySet<string> = new Set(AI_TRANSPORT_CODES.filter((code) => code !== 'unsupported' && code !== 'internal'))

export class PersonalAITransportError extends Error {
  override name = 'PersonalAITransportError'
  constructor(readonly code: AiTransportCode) {
    super(code)
  }
}

export interface AiTransportReply {
  status: number
  body: unknown
}

export interface AiTransport {
  models(signal?: AbortSignal): Promise<AiTransportReply>
  key(keyText: string, signal?: AbortSignal): Promise<AiTransportReply>
  chat(body: Record<string, unknown>, keyText: string, kind: 'dialogue' | 'document', signal?: AbortSignal): Promise<AiTransportReply>
}

function transportCode(code: string): AiTransportCode {
  return PASSED_ON.has(code) ? (code as AiTransportCode) : 'internal'
}

function replyOrFailure<T>(reply: CommandOutcome<T>): T {
  if (reply.ok) return reply.value
  if ('cancelled' in reply) throw new PersonalAITransportError('aborted')
  throw new PersonalAITransportError(transportCode(reply.error.code))
}

const KEY_CHECK_BODY = { data: { is_management_key: false, is_provisioning_key: false } }

export function createDesktopAiTransport(bridge: DesktopBridge, provider: string, randomUUID: () => string = () => crypto.randomUUID()): AiTransport {
  // One broker call whose abort is forwarded once, under the call's own request id. An abort settles
  // the call at once: the broker's reply to the aborted command comes a bridge round trip later and is
  // dropped, so a stop never waits on the host.
  async function brokerCall(send: (requestId: string) => Promise<CommandOutcome<{ status: number; body: unknown }>>, signal?: AbortSignal): Promise<AiTransportReply> {
    if (signal?.aborted) throw new PersonalAITransportError('aborted')
    const requestId = randomUUID()
    let onAbort = () => {}
    const aborted = new Promise<never>((_, reject) => {
      onAbort = () => {
        reject(new PersonalAITransportError('aborted'))
        void bridge.invoke('ai_abort', { requestId }).catch(() => {})
      }
    })
    signal?.addEventListener('abort', onAbort, { once: true })
    const sent = send(requestId).catch(() => {
      throw new PersonalAITransportError('internal')
    })
    // Whichever loses the race is settled later with nobody listening.
    sent.catch(() => {})
    aborted.catch(() => {})
    let reply: CommandOutcome<{ status: number; body: unknown }>
    try {
      reply = await Promise.race([sent, aborted])
    } finally {
      signal?.removeEventListener('abort', onAbort)
    }
    const value = replyOrFailure(reply)
    // The broker's cost is left out: callers read the cost from the body's usage.
    return { status: value.status, body: value.body }
  }

  return {
    models: (signal) => brokerCall((requestId) => bridge.invoke('ai_models', { provider, requestId }), signal),
    chat: (body, _keyText, kind, signal) => brokerCall((requestId) => bridge.invoke('ai_chat', { provider, requestId, kind, body }), signal),
    async key(keyText, signal) {
      // The desktop never hands a key text to the host this way: the key form stores it instead.
      if (keyText !== '') throw new PersonalAITransportError('unsupported')
      if (signal?.aborted) throw new PersonalAITransportError('aborted')
      replyOrFailure(await bridge.invoke('credential_check', { provider, requestId: randomUUID() }))
      return { status: 200, body: KEY_CHECK_BODY }
    },
  }
}

const CANCELLED_OR_TIMED_OUT = msg('Запрос отменён или время ожидания истекло. OpenRouter мог списать за него средства; проверьте активность перед повтором.')
const ENTER_VALID_KEY = msg('Введите действительный ключ OpenRouter.')
const INCOMPLETE_REPLY = msg('OpenRouter вернул неполный ответ. Средства могли быть списаны; автоматического повтора нет.')
const UNREACHABLE = msg('Не удалось связаться с OpenRouter. Проверьте подключение. Автоматического повтора нет.')

const TRANSPORT_MESSAGES: Readonly<Partial<Record<AiTransportCode, string>>> = {
  aborted: CANCELLED_OR_TIMED_OUT,
  timeout: CANCELLED_OR_TIMED_OUT,
  credential_missing: ENTER_VALID_KEY,
  credential_invalid: ENTER_VALID_KEY,
  response_too_large: INCOMPLETE_REPLY,
  malformed_response: INCOMPLETE_REPLY,
  request_too_large: msg('Контекст загрузки превышает лимит модели. Выберите модель с большим контекстом.'),
  ai_busy: msg('Предыдущий запрос ещё выполняется. Дождитесь ответа или отмените его.'),
  // A request over the user's own limits was never sent, so the connection is not the cause either.
  ai_limit: msg('Запрос превышает ваши лимиты AI. Платный запрос не отправлен.'),
  unsupported: msg('Это действие недоступно в настольном приложении. Сохраните ключ в настройках приложения.'),
  vault_locked: msg('Системное хранилище ключей заблокировано. Разблокируйте его и повторите запрос.'),
  vault_denied: msg('Система отказала приложению в доступе к хранилищу ключей. Ключ не прочитан, запрос не отправлен.'),
  redirect_refused: msg('OpenRouter ответил перенаправлением, которому приложение не следует. Автоматического повтора нет.'),
}

/** The user's message for a transport failure, as a source text. */
export function aiTransportErrorMessage(code: string): string {
  return TRANSPORT_MESSAGES[code as AiTransportCode] ?? UNREACHABLE
}
