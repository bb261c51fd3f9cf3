import { describe, expect, it } from 'vitest'
import { save_state, storage_cards, workspace_is_users } from './navigation'

const CALM = { storageError: false, protectedWorkspace: false, lastSavedTime: '', copyWritten: true, fileCurrent: false, copyLocked: false, copyRead: true }

describe('save_state', () => {
  it.each([
    { why: 'a storage error', input: { storageError: true, recoveryStatus: 'saved' }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'the controller failed', input: { recoveryStatus: 'error' }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'saved', input: { recoveryStatus: 'saved' }, want: { failed: false, label: 'На этом устройстве' } },
    { why: 'saved and protected', input: { recoveryStatus: 'saved', protectedWorkspace: true }, want: { label: 'Зашифрованная автоматическая копия' } },
    { why: 'saving', input: { recoveryStatus: 'saving' }, want: { failed: false, label: 'Обновляется автоматическая копия…' } },
    // The file was saved but its recovery commit failed: the file holds every change.
    { why: 'the copy failed, the file holds the work', input: { recoveryStatus: 'error', fileCurrent: true }, want: { failed: false, label: 'Сохранено в файл' } },
    { why: 'the copy failed, the file is behind', input: { recoveryStatus: 'error', fileCurrent: false }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'a detached store', input: { recoveryStatus: 'error', copyWritten: false }, want: { failed: true, label: 'Нет автоматической копии' } },
    // Before the first commit a detached store still shows the status "saved": no copy is written all the same.
    { why: 'a detached store before the first commit', input: { recoveryStatus: 'saved', copyWritten: false }, want: { failed: true, label: 'Нет автоматической копии' } },
    { why: 'a detached store, the file holds the work', input: { recoveryStatus: 'error', copyWritten: false, fileCurrent: true }, want: { failed: false, label: 'Сохранено в файл' } },
    { why: 'a storage error outweighs the file', input: { storageError: true, recoveryStatus: 'error', fileCurrent: true }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'an encrypted copy waiting for its password', input: { recoveryStatus: 'saved', copyLocked: true }, want: { failed: false, label: 'Копия ждёт пароль' } },
    { why: 'a waiting copy whose read had a storage error', input: { storageError: true, recoveryStatus: 'saved', copyLocked: true }, want: { failed: false, label: 'Копия ждёт пароль' } },
    // At start the status reads "saved" before the copy is read, an encrypted one waiting for its password too.
    { why: 'a copy not read yet', input: { recoveryStatus: 'saved', copyRead: false }, want: null },
  ])('$why', ({ input, want }) => expect(save_state({ ...CALM, ...input })).toEqual(want === null ? null : expect.objectContaining(want)))

  it('says what it says in its tooltip too, never the automatic copy while none is written', () => {
    expect(save_state({ ...CALM, recoveryStatus: 'error', copyWritten: false })?.tooltip).toBe('Автоматическая копия на этом устройстве не записывается. Сохраните рабочее пространство в файл.')
    expect(save_state({ ...CALM, recoveryStatus: 'error', fileCurrent: true })?.tooltip).toBe('Файл содержит все изменения. Автоматическая копия на этом устройстве не обновлена.')
  })
})

describe('storage_cards', () => {
  it.each([
    { copyWritten: true, want: { copy: 'Автоматическая копия на этом устройстве. Сохраните рабочее пространство в файл, чтобы перенести его.', local: 'На этом устройстве' } },
    { copyWritten: false, want: { copy: 'Автоматическая копия на этом устройстве не ведётся. Сохраните рабочее пространство в файл, чтобы не потерять работу.', local: 'В этом окне и в сохранённых файлах' } },
  ])('with the copy written: $copyWritten', ({ copyWritten, want }) => expect(storage_cards(copyWritten)).toEqual(want))
})

describe('workspace_is_users', () => {
  it.each([
    { bootstrap: 'pending', hasWork: false, want: false },
    { bootstrap: 'unlock', hasWork: false, want: false },
    { bootstrap: 'error', hasWork: false, want: false },
    { bootstrap: 'absent', hasWork: false, want: true },
    { bootstrap: 'existing', hasWork: true, want: true },
    // A commit whose outcome stayed unknown: the work on the page is the user's all the same.
    { bootstrap: 'error', hasWork: true, want: true },
  ])('with the copy $bootstrap and work on the page $hasWork: $want', ({ bootstrap, hasWork, want }) => expect(workspace_is_users(bootstrap, hasWork)).toBe(want))
})
