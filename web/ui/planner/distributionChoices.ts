// The distribution controls' choices: how the cargo is spread, the low centre of gravity and the mass
// centring, read from the project and written back as a project patch.
import type { Distribution, Project } from '../../engine/core/model'
import { missing_weights } from '../../engine/core/records'
import { DISTRIBUTION } from './texts'

export type DistributionChoice = 'compact' | Distribution
export const DISTRIBUTION_CHOICES: readonly { choice: DistributionChoice; label: string; weight: boolean }[] = [
  { choice: 'compact', label: DISTRIBUTION.compact, weight: false },
  { choice: 'volume', label: DISTRIBUTION.volume, weight: false },
  { choice: 'weight', label: DISTRIBUTION.weight, weight: true },
  { choice: 'combined', label: DISTRIBUTION.combined, weight: true },
]

export function distribution_choice(project: Pick<Project, 'strategy' | 'distribution'>): DistributionChoice {
  return project.strategy === 'compact' ? 'compact' : (project.distribution ?? 'volume')
}

export function distribution_patch(choice: DistributionChoice): Partial<Project> {
  return choice === 'compact' ? { strategy: 'compact' } : { strategy: 'balanced', distribution: choice }
}

/** Weight-driven choices need every unit's weight and some weight above zero. */
export function weight_choices_disabled(project: Project): boolean {
  return missing_weights(project).units > 0 || !project.cargo.some((row) => row.weight !== null && row.weight > 0)
}

export function balance_hint(project: Project): string {
  return missing_weights(project).units > 0 ? DISTRIBUTION.balanceNeedsWeight : DISTRIBUTION.balanceHint
}

export function floor_first_checked(project: Pick<Project, 'floorFirst'>): boolean {
  return project.floorFirst !== false
}
