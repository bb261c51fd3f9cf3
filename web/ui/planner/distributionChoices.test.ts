import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { distribution_choice, distribution_patch, weight_choices_disabled } from './distributionChoices'

describe('distribution', () => {
  it.each([
    { p: { strategy: 'compact' as const, distribution: 'weight' as const }, want: 'compact' },
    { p: { strategy: 'balanced' as const }, want: 'volume' },
    { p: { strategy: 'balanced' as const, distribution: 'combined' as const }, want: 'combined' },
  ])('current choice $want', ({ p, want }) => expect(distribution_choice(p)).toBe(want))

  it('sets the strategy and the distribution together', () => {
    expect(distribution_patch('compact')).toEqual({ strategy: 'compact' })
    expect(distribution_patch('weight')).toEqual({ strategy: 'balanced', distribution: 'weight' })
  })

  it.each([
    { name: 'a unit without weight', rows: [row('a'), row('b', { weight: null })], want: true },
    { name: 'every weight zero', rows: [row('a', { weight: 0 })], want: true },
    { name: 'every weight known', rows: [row('a')], want: false },
  ])('weight choices off: $name', ({ rows, want }) => expect(weight_choices_disabled(project(rows))).toBe(want))
})
