import { describe, expect, it } from 'vitest'
import { save_state } from './navigation'

describe('save_state', () => {
  it.each([
    { why: 'a storage error', input: { storageError: true, recoveryStatus: 'saved' }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'the controller failed', input: { storageError: false, recoveryStatus: 'error' }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'saved', input: { storageError: false, recoveryStatus: 'saved' }, want: { failed: false, label: 'На этом устройстве' } },
    { why: 'saved and protected', input: { storageError: false, recoveryStatus: 'saved', protectedWorkspace: true }, want: { label: 'Зашифрованная автоматическая копия' } },
    { why: 'saving', input: { storageError: false, recoveryStatus: 'saving' }, want: { failed: false, label: 'Обновляется автоматическая копия…' } },
  ])('$why', ({ input, want }) => expect(save_state({ protectedWorkspace: false, lastSavedTime: '', ...input })).toMatchObject(want))
})
