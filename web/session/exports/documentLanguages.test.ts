import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { document_language_patch } from './documentLanguages'

const job = project([row('a')])

describe('document_language_patch', () => {
  const supported = ['en', 'de', 'pl']
  const now = new Date('2026-03-01T10:00:00.000Z')
  it.each([
    { name: 'a supported language', p: job, which: 'primary' as const, value: 'de', want: { documentLanguage: 'de', updatedAt: now.toISOString() } },
    { name: 'the empty choice removes it', p: { ...job, documentSecondaryLanguage: 'pl' as const }, which: 'secondary' as const, value: '', want: { documentSecondaryLanguage: undefined, updatedAt: now.toISOString() } },
    { name: 'an unsupported value', p: job, which: 'primary' as const, value: 'pt', want: null },
    { name: 'the stored value again', p: { ...job, documentLanguage: 'de' as const }, which: 'primary' as const, value: 'de', want: null },
  ])('$name', ({ p, which, value, want }) => expect(document_language_patch(p, which, value, supported, now)).toEqual(want))
})
