import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import type { Project } from '../core'
import { history_change_reason, improvement_reason, reason_for_display, restored_version_reason } from './changeReasons'

const a = row('a', { name: 'A' })
const b = row('b', { name: 'B' })
const c = row('c', { name: 'C' })
const base = project([a, b])

describe('history_change_reason', () => {
  const cases: { why: string; after: Project; want: string }[] = [
    { why: 'three added rows name only the first two', after: project([a, b, row('x', { name: 'X' }), row('y', { name: 'Y' }), c]), want: 'Добавлен груз: X, Y' },
    { why: 'an added row with an empty name leaves an empty slot', after: project([a, b, row('x', { name: '' }), c]), want: 'Добавлен груз: , C' },
    { why: 'a removed row', after: project([b]), want: 'Удалён груз: A' },
    { why: 'a changed row', after: project([a, { ...b, quantity: 3 }]), want: 'Изменён груз: B' },
    { why: 'swapped rows', after: project([b, a]), want: 'Изменён порядок грузов' },
    { why: 'another container count', after: { ...base, equipment: { ...base.equipment, count: 2 } }, want: 'Изменён транспорт' },
    { why: 'a container list', after: { ...base, containers: [base.equipment] }, want: 'Изменён транспорт' },
    { why: 'the floor-first rule', after: { ...base, floorFirst: true }, want: 'Изменены условия размещения' },
    { why: 'a new project name', after: { ...base, name: 'Other' }, want: 'Изменены условия размещения' },
  ]
  it.each(cases)('$why', ({ after, want }) => expect(history_change_reason(base, after)).toBe(want))

  it('keeps a name with braces as typed and cuts a reason to 20,000 characters without splitting a pair', () => {
    expect(history_change_reason(base, project([a, b, row('x', { name: '{p1} $&' })]))).toBe('Добавлен груз: {p1} $&')
    const long = '😀'.repeat(10000)
    const reason = history_change_reason(base, project([a, b, row('x', { name: long }), row('y', { name: long })]))
    expect(reason.length).toBeLessThanOrEqual(20000)
    expect(reason.endsWith('😀')).toBe(true)
  })
})

describe('reasons with a parameter', () => {
  it('fill in the number or the title', () => {
    expect(restored_version_reason(12)).toBe('Восстановлена версия 12')
    expect(improvement_reason('Ниже центр тяжести')).toBe('Принято улучшение: Ниже центр тяжести')
  })
})

describe('stored reasons shown in another language', () => {
  it('translate the pattern and keep the captured names', async () => {
    const { TranslationRuntime } = await import('../i18n')
    const { ENGLISH } = await import('../i18n/dictionaries')
    const runtime = new TranslationRuntime({ english: ENGLISH, loaders: { de: () => import('../i18n/dictionaries/de') } })
    await runtime.load_dictionary('de')
    expect(runtime.translate('en', history_change_reason(base, project([a, b, c])))).toBe('Cargo added: C')
    expect(runtime.translate('en', restored_version_reason(12))).toBe('Version 12 restored')
    expect(runtime.translate('de', improvement_reason('Ниже центр тяжести'))).toBe('Verbesserung übernommen: Ниже центр тяжести')
  })

  it('show the optimiser title translated while the stored reason stays in the source language', async () => {
    const { TranslationRuntime } = await import('../i18n')
    const { ENGLISH } = await import('../i18n/dictionaries')
    const runtime = new TranslationRuntime({ english: ENGLISH, loaders: {} })
    const stored = improvement_reason('Ниже центр тяжести')
    expect(stored).toBe('Принято улучшение: Ниже центр тяжести')
    expect(reason_for_display(runtime, 'en', stored)).toBe('Improvement accepted: Below center of gravity')
    expect(reason_for_display(runtime, 'en', history_change_reason(base, project([a, b, c])))).toBe('Cargo added: C')
    expect(reason_for_display(runtime, 'ru', stored)).toBe(stored)
  })
})
