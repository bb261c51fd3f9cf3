// Which planner experience applies (simple or full), whether this is the first run, and whether the choice
// is settled, from the controller's start-up state, the stored preference and the local mirror.
export type Experience = 'simple' | 'full'
export type Bootstrap = 'pending' | 'absent' | 'existing' | 'unlock' | 'error'

export interface ExperienceDecision {
  experience: Experience
  firstRun: boolean
  settled: boolean
}

export const EXPERIENCE_STORAGE_KEY = 'stowra.planner-experience.v1'

const isExperience = (value: unknown): value is Experience => value === 'simple' || value === 'full'

export function resolve_experience(bootstrap: string, preference: unknown, mirror: unknown): ExperienceDecision {
  switch (bootstrap) {
    case 'existing':
      return { experience: isExperience(preference) ? preference : 'full', firstRun: false, settled: true }
    case 'absent':
      return preference === 'full' ? { experience: 'full', firstRun: false, settled: true } : { experience: 'simple', firstRun: true, settled: true }
    case 'pending':
    case 'unlock':
    case 'error':
      return { experience: isExperience(mirror) ? mirror : 'full', firstRun: false, settled: false }
    default:
      return { experience: 'full', firstRun: false, settled: false }
  }
}
