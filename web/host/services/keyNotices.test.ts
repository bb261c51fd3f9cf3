import { describe, expect, it } from 'vitest'
import en from '../../assets/i18n/en/platform.json'
import {
  aiKeyNotice,
  effectiveVaultState,
  importedKeyNotice,
  isValidAiKeyForm,
  staleRecordNotice,
} from './keyNotices'

const english = (text: string) => (en as Record<string, string>)[text] ?? `<untranslated: ${text}>`

describe('effectiveVaultState', () => {
  it.each([
    { status: { state: 'available', persistent: true }, want: 'available' },
    { status: { state: 'available', persistent: false }, want: 'unavailable' },
    { status: { state: 'locked', persistent: true }, want: 'locked' },
    { status: { state: 'denied', persistent: false }, want: 'denied' },
  ])('$status.state, persistent $status.persistent: $want', ({ status, want }) => {
    expect(effectiveVaultState({ backend: 'secret-service', detail: null, ...status })).toBe(want)
  })
})

describe('aiKeyNotice', () => {
  const defaultHint =
    "By default the key lasts until the app closes. You can choose separately to remember it in the system's secure storage."
  it.each([
    {
      why: 'a remembered key',
      key: { configured: true, storage: 'vault', vault: 'available' },
      want: { tone: 'success', title: "The key is saved in the system's storage", detail: 'The app uses it for AI requests. The key cannot be shown or copied; it can only be replaced or deleted.', canRemember: true, canRemove: true },
    },
    {
      why: 'a session key while the store is locked',
      key: { configured: true, storage: 'session', vault: 'locked' },
      want: { tone: 'info', title: 'The key lasts until the app closes', detail: "The system's storage is locked: unlock it to remember the key. For now the key can be kept only until the app closes.", canRemember: false, canRemove: true },
    },
    {
      why: 'no key and an unavailable store',
      key: { configured: false, storage: 'none', vault: 'unavailable' },
      want: { tone: 'neutral', title: 'No OpenRouter key set', detail: "The system's secure storage is unavailable. The key can be kept only until the app closes; it is not written to disk.", canRemember: false, canRemove: false },
    },
    {
      why: 'no key and a refusing store',
      key: { configured: false, storage: 'none', vault: 'denied' },
      want: { tone: 'neutral', title: 'No OpenRouter key set', detail: 'The system did not give the app access to the storage. The key can be kept only until the app closes; it is not written to disk.', canRemember: false, canRemove: false },
    },
    {
      why: 'no key and a working store',
      key: { configured: false, storage: 'none', vault: 'available' },
      want: { tone: 'neutral', title: 'No OpenRouter key set', detail: defaultHint, canRemember: true, canRemove: false },
    },
  ])('$why', ({ key, want }) => {
    const notice = aiKeyNotice(key)
    expect({ ...notice, title: english(notice.title), detail: english(notice.detail) }).toEqual(want)
  })

  it('cannot remember a key in a store that is available but not persistent', () => {
    const vault = effectiveVaultState({ backend: 'memory', state: 'available', persistent: false, detail: null })
    expect(aiKeyNotice({ configured: false, storage: 'none', vault }).canRemember).toBe(false)
  })
})

describe('isValidAiKeyForm', () => {
  const body = (n: number) => 'a'.repeat(n)
  it.each([
    { why: 'the prefix and eight characters', text: 'sk-or-v1-' + body(8), valid: true },
    { why: 'letters, digits, "_" and "-"', text: 'sk-or-v1-Ab3_x-Z9q', valid: true },
    { why: 'surrounding blanks do not count against the pattern', text: '  sk-or-v1-' + body(20) + '\n', valid: true },
    { why: 'seven characters after the prefix', text: 'sk-or-v1-' + body(7), valid: false },
    { why: 'another prefix', text: 'sk-ant-v1-' + body(20), valid: false },
    { why: 'a blank inside', text: 'sk-or-v1-abcd efgh', valid: false },
    { why: 'a character outside the set', text: 'sk-or-v1-abcdefgh.', valid: false },
    { why: 'exactly 500 characters', text: 'sk-or-v1-' + body(491), valid: true },
    { why: '501 characters that match the pattern', text: 'sk-or-v1-' + body(492), valid: false },
    { why: '501 characters because of blanks', text: ' '.repeat(100) + 'sk-or-v1-' + body(392), valid: false },
  ])('$why', ({ text, valid }) => {
    expect(isValidAiKeyForm(text)).toBe(valid)
  })
})

describe('importedKeyNotice', () => {
  const translate = english
  const opened = 'The workspace is open.'
  it.each([
    { why: 'kept in the store', result: { credentialImported: true, credential: { storage: 'vault' } }, want: `${opened} The key from the file was saved in the system's secure storage.` },
    { why: 'kept for the session', result: { credentialImported: true, credential: { storage: 'session' } }, want: `${opened} The key from the file lasts until the app closes.` },
    { why: 'not used', result: { credentialImported: false, credential: { storage: 'none' } }, want: `${opened} The key from the file was not used.` },
    { why: 'refused by the store', result: { credentialImported: false, credential: null, credentialError: { code: 'vault_denied' } }, want: `${opened} The key from the file was not saved: the system did not give the app access to the storage. Open the file again and choose to use the key only in this session. The stored key is unchanged.` },
    { why: 'a staging that timed out', result: { credentialImported: false, credentialError: { code: 'not_found' } }, want: `${opened} The key from the file was not saved: the wait time ran out. Open the file again. The stored key is unchanged.` },
    { why: 'an unexpected failure', result: { credentialImported: false, credentialError: { code: 'internal' } }, want: `${opened} Could not confirm whether the key from the file was saved. Check the key status in Personal AI.` },
    { why: 'an error after the key was imported says what was kept', result: { credentialImported: true, credential: { storage: 'vault' }, credentialError: { code: 'vault_locked' } }, want: `${opened} The key from the file was saved in the system's secure storage.` },
    { why: 'no key in the file', result: { credentialImported: false }, want: opened },
  ])('$why', ({ result, want }) => {
    expect(importedKeyNotice({ defaultNotice: opened, ...result }, translate)).toBe(want)
  })

  it('leaves out an empty default notice', () => {
    expect(importedKeyNotice({ defaultNotice: '', credentialImported: false, credential: { storage: 'none' } }, translate)).toBe(
      'The key from the file was not used.',
    )
  })
})

describe('staleRecordNotice', () => {
  it.each([
    { kind: 'key', stale: null, want: null },
    { kind: 'key', stale: 'pending', want: { text: 'The old key record has not been removed from the system store yet: it is locked or unavailable. The app does not use it and will remove it when the store is unlocked.' } },
    { kind: 'key', stale: 'failed', want: { text: 'The old key record could not be removed from the system store. The app does not use it until restart, but after a restart it may appear again. When the store is unlocked, repeat the removal.', repeat: 'Repeat the removal' } },
    { kind: 'cloud', stale: 'pending', want: { text: 'The saved sign-in has not been removed from the system store yet: it is locked or unavailable. The app does not use it and will remove it when the store is unlocked.' } },
    { kind: 'cloud', stale: 'failed', want: { text: 'The saved sign-in could not be removed from the system store. The app does not use it until restart, but after a restart it may appear again. When the store is unlocked, repeat the sign-out.', repeat: 'Repeat the sign-out' } },
  ])('$kind $stale', ({ kind, stale, want }) => {
    const notice = staleRecordNotice(kind, stale)
    if (want === null) return expect(notice).toBeNull()
    expect({ text: english(notice!.text), ...(notice!.repeat ? { repeat: english(notice!.repeat) } : {}) }).toEqual(want)
  })
})
