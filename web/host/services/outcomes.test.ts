import { describe, expect, it } from 'vitest'
import { errorMessage, GENERAL_ERROR } from './errorMessage'
import { operationNotice, saveStatusOutcome, toOperationOutcome } from './outcomes'

describe('errorMessage', () => {
  it.each([
    { why: 'a cargo table over its limit', detail: { limitBytes: 10_000_000 }, want: 'Таблица груза должна быть меньше 10 МБ.' },
    { why: 'a project file over its limit', detail: { limitBytes: 25_000_000 }, want: 'Файл проекта должен быть меньше 25 МБ.' },
    { why: 'a workspace file over its limit', detail: { limitBytes: 78_643_200 }, want: 'Файл рабочего пространства должен быть меньше 75 МиБ.' },
    { why: 'an unnamed limit claims no size', detail: {}, want: 'Файл слишком большой для этой операции. Ваши данные не изменены.' },
  ])('file_too_large names the refusing limit: $why', ({ detail, want }) => expect(errorMessage('file_too_large', detail)).toBe(want))

  it('speaks of another process holding the recovery copy, not of encryption', () => {
    expect(errorMessage('recovery_locked')).toMatch(/другое окно или процесс/)
    expect(errorMessage('recovery_locked')).not.toMatch(/зашифр|парол/i)
  })

  it('does not speak of sign-in for a busy close or update', () => expect(errorMessage('session_busy')).not.toMatch(/вход/i))

  it.each([undefined, null, 'no_such_code', 'toString', 'internal'])('gives the general text for %s', (code) => expect(errorMessage(code)).toBe(GENERAL_ERROR))
})

describe('operation outcomes', () => {
  it.each([
    { why: 'success is durable', reply: { ok: true as const, value: null }, want: { status: 'ok', delivery: 'durable' } },
    { why: 'a value saying download', reply: { ok: true as const, value: { delivery: 'download' } }, want: { status: 'ok', delivery: 'download' } },
    { why: 'cancelled', reply: { ok: false as const, cancelled: true as const }, want: { status: 'cancelled' } },
    { why: 'an error keeps its limit', reply: { ok: false as const, error: { code: 'file_too_large' as const, detail: { limitBytes: 25_000_000 } } }, want: { status: 'error', code: 'file_too_large', limitBytes: 25_000_000 } },
  ])('$why', ({ reply, want }) => expect(toOperationOutcome(reply)).toEqual(want))

  it('reads save statuses in both forms', () => {
    expect(saveStatusOutcome({ status: 'download-started' })).toEqual({ status: 'ok', delivery: 'download' })
    expect(saveStatusOutcome({ status: 'error', code: 'disk_full' })).toEqual({ status: 'error', code: 'disk_full' })
    expect(saveStatusOutcome({ status: 'error', error: { code: 'file_locked' } })).toEqual({ status: 'error', code: 'file_locked' })
  })

  it.each([
    { op: 'save', outcome: { status: 'ok', delivery: 'durable' }, want: { message: 'Рабочее пространство сохранено в ваш файл.', tone: 'success', settlesSave: true, replacesWorkspace: false } },
    { op: 'saveAs', outcome: { status: 'ok', delivery: 'download' }, want: { tone: 'info', settlesSave: false } },
    { op: 'open', outcome: { status: 'ok', delivery: 'download' }, want: { message: 'Рабочее пространство открыто.', tone: 'info', replacesWorkspace: true } },
    { op: 'exportFile', outcome: { status: 'cancelled' }, want: { settlesSave: false, replacesWorkspace: false } },
    { op: 'exportRecovery', outcome: { status: 'error', code: 'not_found' }, want: { message: 'Исходная копия восстановления не найдена. Ваши данные не изменены.', tone: 'error' } },
    { op: 'open', outcome: { status: 'error', code: 'not_found' }, want: { message: 'Файл не найден. Возможно, его переместили или удалили.', tone: 'error' } },
    { op: 'open', outcome: { status: 'error', code: 'file_too_large', limitBytes: 78_643_200 }, want: { message: 'Файл рабочего пространства должен быть меньше 75 МиБ.' } },
  ] as const)('$op $outcome.status', ({ op, outcome, want }) => expect(operationNotice(op, outcome)).toMatchObject(want))

  it('gives a cancelled outcome no message and no tone', () => {
    expect(operationNotice('save', { status: 'cancelled' })).toEqual({ settlesSave: false, replacesWorkspace: false })
  })
})
