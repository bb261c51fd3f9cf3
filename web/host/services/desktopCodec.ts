// The workspace file codec of the desktop: a protected file that carries the AI key is opened by the host
// once the user has chosen what to do with the key (staged as chosen), and a save that includes the key is sealed by the host,
// which adds the key it holds. The page never sees the key; every other file goes through the page's codec.
import { msg } from '../../engine/i18n/messages'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { pageWorkspaceCodec, type DecodedWorkspaceFile, type KeySettlement, type StagedKey, type WorkspaceCodec } from '../../engine/workspace/codec'
import { FILE_DAMAGED, FILE_TOO_LARGE, KEY_NEEDS_PASSWORD, PASSWORD_RULE, VERSION_UNSUPPORTED, WRONG_PASSWORD, fail } from '../../engine/workspace/messages'
import { prepare_snapshot_for_host, validate_snapshot } from '../../engine/workspace/snapshot'
import { clean_snapshot_names } from '../../engine/workspace/storedNames'
import type { DesktopBridge } from '../contract/commandMap'
import type { CredentialStatus } from '../contract/hostTypes'

export type KeyChoice = 'session' | 'vault' | 'discard'

const CODEC_MESSAGES: Readonly<Record<string, string>> = {
  file_password: WRONG_PASSWORD,
  file_corrupt: FILE_DAMAGED,
  file_unsupported: VERSION_UNSUPPORTED,
  file_too_large: FILE_TOO_LARGE,
  credential_missing: msg('Перед сохранением ключа в файл сохраните ключ OpenRouter в приложении.'),
  credential_invalid: msg('Ключ OpenRouter в файле имеет неверный формат. Файл не открыт.'),
  vault_locked: msg('Хранилище ключей заблокировано. Разблокируйте его и попробуйте снова.'),
  vault_unavailable: msg('Хранилище ключей недоступно. Ключ можно сохранить только на этот сеанс.'),
  vault_denied: msg('Доступ к хранилищу ключей запрещён.'),
  not_found: msg('Время импорта ключа истекло. Откройте файл снова.'),
}
const CODEC_OTHER = msg('Не удалось обработать зашифрованный файл. Ваши данные не изменены.')
export const KEY_IN_SNAPSHOT = msg('Нативный хост вернул ключ в снимке. Файл не открыт.')

export function codecErrorMessage(code: string): string {
  return Object.hasOwn(CODEC_MESSAGES, code) ? CODEC_MESSAGES[code]! : CODEC_OTHER
}

/** A refusal of the host's secret commands, with the user's message for its code. */
export class DesktopCodecError extends Error {
  override name = 'DesktopCodecError'
  constructor(
    readonly code: string,
    message: string = codecErrorMessage(code),
  ) {
    super(message)
  }
}

/** The open and save flows recognise a dismissed choice by this name and show nothing for it. */
function abortError(): Error {
  const error = new Error('The key choice was dismissed.')
  error.name = 'AbortError'
  return error
}

const STATUS_WAIT_MS = 1500

/** The status reader's answer within 1.5 s, else null; a failing reader gives null too. */
export function readStatusWithin(read: () => Promise<CredentialStatus>, ms: number = STATUS_WAIT_MS): Promise<CredentialStatus | null> {
  return new Promise((resolve) => {
    // The first answer wins; the timer left running after a quick reader answers nothing.
    setTimeout(() => resolve(null), ms)
    read().then(resolve, () => resolve(null))
  })
}

export interface StagedCredentialParts {
  bridge: DesktopBridge
  stageId: string
  decision: 'session' | 'vault'
  keyLabel: string | null
  readStatus(): Promise<CredentialStatus>
}

export interface StagedCredential extends StagedKey {
  readonly stageId: string
  readonly decision: 'session' | 'vault'
  readonly keyLabel: string | null
}

/** The handle of a key the host staged: settled by its first commit or abort, never twice. */
export function createStagedCredential({ bridge, stageId, decision, keyLabel, readStatus }: StagedCredentialParts): StagedCredential {
  let settled = false
  return {
    stageId,
    decision,
    keyLabel,
    async commit(): Promise<KeySettlement> {
      if (settled) throw new DesktopCodecError('not_found')
      settled = true
      let reply
      try {
        reply = await bridge.invoke('secret_commit', { stageId })
      } catch {
        // Whether the host kept the key is unknown: the status says what it holds now.
        return { credentialImported: false, credential: await readStatusWithin(readStatus), credentialError: 'internal' }
      }
      if (reply.ok) return { credentialImported: reply.value.credentialImported, credential: reply.value.credential }
      if ('cancelled' in reply) throw abortError()
      throw new DesktopCodecError(reply.error.code)
    },
    async abort(): Promise<void> {
      if (settled) return
      settled = true
      await bridge.invoke('secret_abort', { stageId }).catch(() => {})
    },
  }
}

export interface DesktopCodecParts {
  bridge: DesktopBridge
  /** Asks the user what to do with a key in a file; null is a cancel. */
  chooseKey(): Promise<KeyChoice | null>
  /** The credential port's re-read; without one the codec asks the host itself. */
  refresh?: (() => Promise<CredentialStatus>) | null
}

export function createDesktopWorkspaceCodec({ bridge, chooseKey, refresh }: DesktopCodecParts): WorkspaceCodec {
  async function stage(text: string, password: string, rememberKey: KeyChoice) {
    const reply = await bridge.invoke('secret_stage', { envelope: text, password, rememberKey })
    if (reply.ok) return reply.value
    if ('cancelled' in reply) throw abortError()
    throw new DesktopCodecError(reply.error.code)
  }

  async function decode(text: string, password?: string): Promise<DecodedWorkspaceFile> {
    const head = pageWorkspaceCodec.probe(text)
    if (!head.encrypted || !head.includesSecrets) {
      return { ...(await pageWorkspaceCodec.decode(text, password)), credentialImported: false, credential: null }
    }
    if (typeof password !== 'string' || password.length < SharedLimits.filePasswordMinLength || password.length > SharedLimits.filePasswordMaxLength) {
      throw new DesktopCodecError('file_password', PASSWORD_RULE)
    }
    // The user chooses before the host opens the file: a cancelled choice sends nothing, so the key is never
    // decrypted for a file the user declined to go on with.
    const choice = await chooseKey()
    if (choice === null) throw abortError()
    const opened = await stage(text, password, choice)
    const staged =
      opened.stageId !== null && choice !== 'discard'
        ? createStagedCredential({
            bridge,
            stageId: opened.stageId,
            decision: choice,
            keyLabel: opened.keyLabel,
            readStatus: refresh ?? (() => bridge.invoke('credential_status', { provider: opened.credential.provider })),
          })
        : undefined
    let checked
    try {
      checked = validate_snapshot(clean_snapshot_names(opened.snapshot))
    } catch (error) {
      await staged?.abort()
      throw error
    }
    if (checked.personalAI.settings.apiKey !== '') {
      await staged?.abort()
      throw new DesktopCodecError('internal', KEY_IN_SNAPSHOT)
    }
    return { snapshot: checked, encrypted: true, includesSecrets: true, credentialImported: false, credential: opened.credential, ...(staged ? { staged } : {}) }
  }

  async function encode(snapshot: Parameters<WorkspaceCodec['encode']>[0], options: Parameters<WorkspaceCodec['encode']>[1] = {}): Promise<string> {
    if (options.includeSecrets !== true) return pageWorkspaceCodec.encode(snapshot, options)
    if (options.password === undefined || options.password === '') fail(KEY_NEEDS_PASSWORD)
    const reply = await bridge.invoke('secret_encode', { snapshot: prepare_snapshot_for_host(snapshot), password: options.password })
    if (reply.ok) return reply.value.envelope
    if ('cancelled' in reply) throw abortError()
    throw new DesktopCodecError(reply.error.code)
  }

  return Object.freeze({ encode, decode, probe: pageWorkspaceCodec.probe, carriesKey: true })
}
