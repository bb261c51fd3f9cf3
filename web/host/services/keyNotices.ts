// What the page says about the AI provider key: its status, a key that came
// with a protected workspace file, and old keychain records not yet removed.
// Texts are source texts, translated when shown.
import { msg } from '../../engine/i18n/messages'
import { AI_KEY_PREFIX } from '../../generated/identity'
import { SharedLimits } from '../../engine/limits/sharedLimits'

export type VaultStateWord = 'available' | 'locked' | 'unavailable' | 'denied'

export interface VaultStatusRecord {
  backend: string
  state: VaultStateWord | string
  persistent: boolean
  detail: string | null
}

export interface KeyNotice {
  tone: 'neutral' | 'info' | 'success'
  title: string
  detail: string
  canRemember: boolean
  canRemove: boolean
}

// A store that works but forgets at exit cannot remember a key, so it counts as unavailable.
export function effectiveVaultState(status: VaultStatusRecord): string {
  return status.state === 'available' && !status.persistent ? 'unavailable' : status.state
}

const storageHints: Record<string, string> = {
  locked:
    msg('Системное хранилище заблокировано: разблокируйте его, чтобы запомнить ключ. Пока ключ можно хранить только до закрытия приложения.'),
  unavailable:
    msg('Защищённое системное хранилище недоступно. Ключ можно хранить только до закрытия приложения; на диск он не записывается.'),
  denied:
    msg('Система не дала приложению доступ к хранилищу. Ключ можно хранить только до закрытия приложения; на диск он не записывается.'),
}
const defaultStorageHint =
  msg('По умолчанию ключ действует до закрытия приложения. Отдельно можно выбрать, чтобы он запоминался в защищённом системном хранилище.')

export function aiKeyNotice(key: { configured: boolean; storage: string; vault: string }): KeyNotice {
  const hint = storageHints[key.vault] ?? defaultStorageHint
  const canRemember = key.vault === 'available'
  if (key.configured && key.storage === 'vault') {
    return {
      tone: 'success',
      title: msg('Ключ сохранён в системном хранилище'),
      detail: msg('Приложение использует его для запросов к AI. Ключ нельзя показать или скопировать — только заменить или удалить.'),
      canRemember,
      canRemove: true,
    }
  }
  if (key.configured) {
    return { tone: 'info', title: msg('Ключ действует до закрытия приложения'), detail: hint, canRemember, canRemove: true }
  }
  return { tone: 'neutral', title: msg('Ключ OpenRouter не задан'), detail: hint, canRemember, canRemove: false }
}

const KEY_BODY = /^[A-Za-z0-9_-]{8,}$/

export function isValidAiKeyForm(text: string): boolean {
  if (text.length > SharedLimits.aiKeyMaxLength) return false
  const trimmed = text.trim()
  return trimmed.startsWith(AI_KEY_PREFIX) && KEY_BODY.test(trimmed.slice(AI_KEY_PREFIX.length))
}

const importedKeyErrors: Record<string, string> = {
  vault_locked:
    msg('Ключ из файла не сохранён: системное хранилище заблокировано. Разблокируйте его и откройте файл снова. Сохранённый ключ не изменился.'),
  vault_unavailable:
    msg('Ключ из файла не сохранён: защищённое системное хранилище недоступно. Откройте файл снова и выберите использование ключа только в этом сеансе. Сохранённый ключ не изменился.'),
  vault_denied:
    msg('Ключ из файла не сохранён: система не дала приложению доступ к хранилищу. Откройте файл снова и выберите использование ключа только в этом сеансе. Сохранённый ключ не изменился.'),
  not_found: msg('Ключ из файла не сохранён: время ожидания истекло. Откройте файл снова. Сохранённый ключ не изменился.'),
}
const importedKeyUnknownError =
  msg('Не удалось подтвердить, сохранён ли ключ из файла. Проверьте состояние ключа в разделе «Личный AI».')

export interface ImportedKeyResult {
  defaultNotice: string
  credentialImported: boolean
  credential?: { storage: string } | null
  credentialError?: { code: string } | null
}

export function importedKeyNotice(result: ImportedKeyResult, translate: (text: string) => string): string {
  let keyPart = ''
  if (result.credentialError && !result.credentialImported) {
    keyPart = importedKeyErrors[result.credentialError.code] ?? importedKeyUnknownError
  } else if (result.credential) {
    if (!result.credentialImported) keyPart = msg('Ключ из файла не использован.')
    else if (result.credential.storage === 'vault') keyPart = msg('Ключ из файла сохранён в защищённом системном хранилище.')
    else keyPart = msg('Ключ из файла действует до закрытия приложения.')
  }
  return [result.defaultNotice, keyPart ? translate(keyPart) : ''].filter((part) => part !== '').join(' ')
}

export interface StaleRecordNotice {
  text: string
  repeat?: string
}

export function staleRecordNotice(kind: 'key' | string, stale: string | null | undefined): StaleRecordNotice | null {
  if (!stale) return null
  const pending = stale === 'pending'
  if (kind === 'key') {
    return pending
      ? {
          text: msg('Старая запись ключа ещё не удалена из системного хранилища: оно заблокировано или недоступно. Приложение её не использует и удалит, когда хранилище будет разблокировано.'),
        }
      : {
          text: msg('Старую запись ключа не удалось удалить из системного хранилища. До перезапуска приложение её не использует, но после перезапуска она может появиться снова. Когда хранилище будет разблокировано, повторите удаление.'),
          repeat: msg('Повторить удаление'),
        }
  }
  return pending
    ? {
        text: msg('Сохранённый вход ещё не удалён из системного хранилища: оно заблокировано или недоступно. Приложение его не использует и удалит, когда хранилище будет разблокировано.'),
      }
    : {
        text: msg('Сохранённый вход не удалось удалить из системного хранилища. До перезапуска приложение его не использует, но после перезапуска он может появиться снова. Когда хранилище будет разблокировано, повторите выход.'),
        repeat: msg('Повторить выход'),
      }
}
