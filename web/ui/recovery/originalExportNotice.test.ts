import { describe, expect, it } from 'vitest'
import { originalExportNotice, ORIGINAL_SAVED } from './originalExportNotice'

describe('the notice after saving the original recovery copy', () => {
  it.each([
    { why: 'names the file the host wrote', outcome: { status: 'saved', name: 'kept aside.json' } as const, want: { text: ORIGINAL_SAVED, params: { p0: 'kept aside.json' } } },
    { why: 'says nothing after a dismissed dialog', outcome: { status: 'cancelled' } as const, want: null },
    { why: 'says the original is gone', outcome: { status: 'error', code: 'not_found' } as const, want: { text: 'Исходная копия восстановления не найдена. Ваши данные не изменены.' } },
    { why: 'says the original changed', outcome: { status: 'error', code: 'file_changed' } as const, want: { text: 'Исходная копия восстановления изменилась или исчезла, поэтому её нельзя сохранить. Ваши данные не изменены.' } },
    { why: 'says the disk is full', outcome: { status: 'error', code: 'disk_full' } as const, want: { text: 'Недостаточно места на диске. Файл не изменён.' } },
    { why: 'says another dialog is open', outcome: { status: 'error', code: 'file_locked' } as const, want: { text: 'Файл используется другой программой. Закройте её и попробуйте снова.' } },
  ])('$why', ({ outcome, want }) => expect(originalExportNotice(outcome)).toEqual(want))
})
