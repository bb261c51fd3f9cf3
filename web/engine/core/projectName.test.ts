import { afterEach, describe, expect, it } from 'vitest'
import { i18n } from '../i18n'
import { TRAINING_PROJECT_NAME } from './records'
import { project_display_name } from './projectName'

afterEach(() => i18n.set_language('en', false, false))

describe('project_display_name', () => {
  it.each([
    { name: 'the demo made in English, shown in German', stored: 'Training example: 30 boxes in a van', language: 'de', want: 'Übungsbeispiel: 30 Kartons in einem Transporter' },
    { name: 'the demo made in Russian, shown in English', stored: TRAINING_PROJECT_NAME, language: 'en', want: 'Training example: 30 boxes in a van' },
    { name: 'a new project made in English, shown in Russian', stored: 'New upload', language: 'ru', want: 'Новая загрузка' },
    { name: 'a name the user typed, even a known word', stored: 'Cargo', language: 'ru', want: 'Cargo' },
    { name: 'a copy of the demo keeps its stored name', stored: 'Training example: 30 boxes in a van — копия', language: 'de', want: 'Training example: 30 boxes in a van — копия' },
  ] as const)('$name', async ({ stored, language, want }) => {
    await i18n.set_language(language, false, false)
    expect(project_display_name(stored)).toBe(want)
  })
})
