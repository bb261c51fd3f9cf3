import { describe, expect, it } from 'vitest'
import type { DesktopBridge } from '../bridge/desktopBridge'
import { updateErrorMessage, updatePanelModel } from './updatePanel'
import { createUpdatesController, disabledUpdateStatus, normalizeUpdateStatus, type UpdateStatus } from './updates'

const internal = { state: 'error', version: null, error: { code: 'internal' } }

describe('normalizeUpdateStatus', () => {
  it.each([
    { value: null, expected: internal },
    { value: 'ready', expected: internal },
    { value: { state: 'installed' }, expected: internal },
    { value: { state: 'idle', version: null, error: null }, expected: { state: 'idle', version: null, error: null } },
    { value: { state: 'available', version: '1'.repeat(64) }, expected: { state: 'available', version: '1'.repeat(64), error: null } },
    { value: { state: 'available', version: '1'.repeat(65) }, expected: { state: 'available', version: null, error: null } },
    { value: { state: 'error', version: 3, error: { code: 'network', message: 'x' } }, expected: { state: 'error', version: null, error: { code: 'network' } } },
    { value: { state: 'error', error: { code: 7 } }, expected: { state: 'error', version: null, error: null } },
  ])('$value', ({ value, expected }) => {
    expect(normalizeUpdateStatus(value)).toEqual(expected)
  })
})

const status = (state: UpdateStatus['state'], version: string | null = null, code?: string): UpdateStatus => ({
  state,
  version,
  error: code ? { code } : null,
})
const flags = { checked: false, installError: null, installing: false }

describe('updatePanelModel', () => {
  it.each([
    { what: 'disabled', s: status('disabled'), f: flags, tone: 'neutral', title: 'В этой предварительной версии обновления отключены.', buttons: [], busy: false },
    { what: 'idle before a check', s: status('idle'), f: flags, tone: 'neutral', title: undefined, buttons: ['check'], busy: false },
    { what: 'idle after a check', s: status('idle'), f: { ...flags, checked: true }, tone: 'neutral', title: 'У вас последняя версия.', buttons: ['check'], busy: false },
    { what: 'checking', s: status('checking'), f: flags, tone: 'info', title: 'Проверка обновлений…', buttons: ['cancel'], busy: true },
    { what: 'available with a version', s: status('available', '1.2.0'), f: flags, tone: 'info', title: 'Доступна версия {p0}.', buttons: ['cancel'], busy: true },
    { what: 'available without', s: status('available'), f: flags, tone: 'info', title: 'Доступно обновление', buttons: ['cancel'], busy: true },
    { what: 'downloading', s: status('downloading'), f: flags, tone: 'info', title: 'Загрузка обновления…', buttons: ['cancel'], busy: true },
    { what: 'ready', s: status('ready', '2.0.0'), f: flags, tone: 'success', title: 'Версия {p0} готова к установке.', buttons: ['install', 'cancel'], busy: false },
    { what: 'ready while installing', s: status('ready'), f: { ...flags, installing: true }, tone: 'success', title: 'Обновление готово к установке.', buttons: [], busy: true },
    { what: 'an install error on ready', s: status('ready'), f: { ...flags, installError: 'session_busy' }, tone: 'danger', title: 'Сейчас уже открыт другой вопрос о закрытии. Закройте его и повторите попытку.', buttons: ['install', 'cancel'], busy: false },
    { what: 'an install error otherwise', s: status('idle'), f: { ...flags, installError: 'not_found' }, tone: 'danger', title: 'Подготовленного обновления нет. Проверьте обновления ещё раз.', buttons: ['check'], busy: false },
    { what: 'error unsupported', s: status('error', null, 'unsupported'), f: flags, tone: 'danger', title: 'В этой предварительной версии обновления отключены.', buttons: [], busy: false },
    { what: 'error without a code', s: status('error'), f: flags, tone: 'danger', title: 'Не удалось обновить приложение. Ничего не изменено.', buttons: ['check'], busy: false },
  ] as const)('$what', ({ s, f, tone, title, buttons, busy }) => {
    const model = updatePanelModel(s, f)
    expect(model.tone).toBe(tone)
    expect(model.title?.text).toBe(title)
    expect(model.buttons.map((b) => b.id)).toEqual(buttons)
    expect(model.busy).toBe(busy)
  })

  it('names the version and explains the restart of a ready update', () => {
    const model = updatePanelModel(status('ready', '2.0.0'), flags)
    expect(model.title).toEqual({ text: 'Версия {p0} готова к установке.', params: { p0: '2.0.0' } })
    expect(model.detail).toMatch(/несохранённых/)
    expect(model.buttons.map((b) => b.label)).toEqual(['Установить обновление', 'Отказаться от обновления'])
  })

  it('falls back to the general message for an unknown code', () => {
    expect(updateErrorMessage('toString')).toBe('Не удалось обновить приложение. Ничего не изменено.')
    expect(updateErrorMessage(undefined)).toBe('Не удалось обновить приложение. Ничего не изменено.')
  })
})

describe('createUpdatesController', () => {
  it('with the updater off never calls the host and stays disabled', async () => {
    const calls: string[] = []
    const bridge = {
      listen: async (event: string) => {
        calls.push(event)
        return async () => {}
      },
      invoke: async (command: string) => {
        calls.push(command)
        return null
      },
    } as unknown as DesktopBridge
    const controller = createUpdatesController(bridge, { updater: 'off' })
    await controller.check()
    await controller.refresh()
    expect(await controller.install()).toEqual({ status: 'error', code: 'unsupported' })
    expect(controller.current()).toEqual(disabledUpdateStatus)
    expect(calls).toEqual([])
  })

  it('when active turns replies into statuses', async () => {
    const replies: Record<string, unknown> = {
      update_status: { state: 'idle', version: null, error: null },
      update_check: { ok: false, cancelled: true },
      update_install: { ok: false, error: { code: 'not_found' } },
    }
    const bridge = {
      listen: async () => async () => {},
      invoke: async (command: string) => replies[command],
    } as unknown as DesktopBridge
    const controller = createUpdatesController(bridge, { updater: 'on' } as never)
    await controller.refresh()
    expect(controller.current().state).toBe('idle')
    await controller.check()
    expect(controller.current()).toEqual({ state: 'error', version: null, error: { code: 'aborted' } })
    expect(await controller.install()).toEqual({ status: 'error', code: 'not_found' })
  })
})
