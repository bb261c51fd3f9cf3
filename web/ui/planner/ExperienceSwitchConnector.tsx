// The experience switch, wired to the `plannerExperience` preference.
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ExperienceSwitch } from './ExperienceSwitch'

export function ExperienceSwitchConnector() {
  const store = usePlannerStore()
  const experience = usePlanner((s) => s.experience.experience)
  return <ExperienceSwitch experience={experience} onChange={(next) => store.set_preferences({ plannerExperience: next })} />
}
