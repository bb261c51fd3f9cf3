import { describe, expect, it } from 'vitest'
import { recent_projects, save_state } from './navigation'
import { changed_settings, settings_draft, settings_save, weights_known } from './settingsDraft'
import { new_project } from '../../engine/core/records'

const at = (id: string, updatedAt: string) => ({ id, updatedAt })

describe('recent_projects', () => {
  it('lists at most four, newest first', () => {
    const list = [at('a', '2026-01-01T10:00:00.000Z'), at('b', '2026-03-01T10:00:00.000Z'), at('c', '2026-02-01T10:00:00.000Z'), at('d', '2025-12-01T10:00:00.000Z'), at('e', '2026-04-01T10:00:00.000Z')]
    expect(recent_projects(list).map((p) => p.id)).toEqual(['e', 'b', 'c', 'a'])
  })
})

describe('save_state', () => {
  it.each([
    { why: 'a storage error', input: { storageError: true, recoveryStatus: 'saved' }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'the controller failed', input: { storageError: false, recoveryStatus: 'error' }, want: { failed: true, label: 'Не сохранено' } },
    { why: 'saved', input: { storageError: false, recoveryStatus: 'saved' }, want: { failed: false, label: 'На этом устройстве' } },
    { why: 'saved and protected', input: { storageError: false, recoveryStatus: 'saved', protectedWorkspace: true }, want: { label: 'Зашифрованная автоматическая копия' } },
    { why: 'saving', input: { storageError: false, recoveryStatus: 'saving' }, want: { failed: false, label: 'Обновляется автоматическая копия…' } },
  ])('$why', ({ input, want }) => expect(save_state({ protectedWorkspace: false, lastSavedTime: '', ...input })).toMatchObject(want))
})

describe('settings', () => {
  const project = new_project(Date.UTC(2026, 0, 1))
  it('stores nothing when nothing changed', () => {
    const draft = settings_draft(project)
    expect(settings_save(project, changed_settings(draft, { ...draft }))).toEqual({ kind: 'none' })
  })
  it('flags a change of the unit system alone for direct storing', () => {
    const draft = settings_draft(project)
    const save = settings_save(project, changed_settings(draft, { ...draft, unitSystem: 'imperial' }))
    expect(save.kind).toBe('unitSystemOnly')
  })
  it('sends any other change through the edit, with only the changed fields', () => {
    const draft = settings_draft(project)
    const changes = changed_settings(draft, { ...draft, unitSystem: 'imperial', clearances: { ...draft.clearances, wall: 2 } })
    expect(Object.keys(changes).sort()).toEqual(['clearances', 'unitSystem'])
    expect(settings_save(project, changes).kind).toBe('edit')
  })
  // Names and the route are no planning input: such an edit keeps the plan (the store's edit_identity).
  it.each([
    { why: 'a new name', change: { name: 'Hamburg run' }, want: 'identity' },
    { why: 'a reference and a route', change: { reference: 'R-7', origin: 'Kiel', destination: 'Oslo' }, want: 'identity' },
    { why: 'a name and the unit system', change: { name: 'B', unitSystem: 'imperial' as const }, want: 'identity' },
    { why: 'a name and the strategy', change: { name: 'B', strategy: 'balanced' as const }, want: 'edit' },
  ])('a settings change of $why is a $want save', ({ change, want }) => {
    const draft = settings_draft(project)
    expect(settings_save(project, changed_settings(draft, { ...draft, ...change })).kind).toBe(want)
  })
  it.each([
    { why: 'no rows', cargo: [], want: false },
    { why: 'a row of unknown weight', cargo: [{ weight: 10 }, { weight: null }], want: false },
    { why: 'all weights zero', cargo: [{ weight: 0 }], want: false },
    { why: 'all known, one above zero', cargo: [{ weight: 0 }, { weight: 5 }], want: true },
  ])('weights known: $why', ({ cargo, want }) => expect(weights_known({ cargo: cargo as never })).toBe(want))
})
