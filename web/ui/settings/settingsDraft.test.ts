import { afterEach, describe, expect, it } from 'vitest'
import { i18n } from '../../engine/i18n'
import { new_project, training_project } from '../../engine/core/records'
import { project_display_name } from '../../engine/core/projectName'
import { changed_settings, settings_draft, settings_save, weights_known } from './settingsDraft'

afterEach(() => i18n.set_language('en', false, false))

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

describe('the settings draft', () => {
  it('gives the settings dialog the name the heading shows', async () => {
    const demo = training_project(Date.UTC(2026, 11, 16), (text) => i18n.translate('en', text))
    await i18n.set_language('de', false, false)
    expect(settings_draft(demo).name).toBe(project_display_name(demo.name))
    expect(settings_draft(new_project(0)).name).toBe('Neue Beladung')
  })
})
