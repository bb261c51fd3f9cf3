import { describe, expect, it } from 'vitest'
import { job } from '../../tests/planner/plannerPage'
import { document_label } from './documentLabel'

describe('document_label', () => {
  it.each([
    { p: job, want: 'English' },
    { p: { ...job, documentLanguage: 'de' as const, documentSecondaryLanguage: 'pl' as const }, want: 'Deutsch + Polski' },
    { p: { ...job, documentLanguage: 'de' as const, documentSecondaryLanguage: 'de' as const }, want: 'Deutsch' },
  ])('label $want', ({ p, want }) => expect(document_label(p, 'en')).toBe(want))
})
