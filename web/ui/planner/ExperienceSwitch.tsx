// The simple / full switch; it changes only the presentation, never the project.
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { Experience } from '../../session/store/experience'
import { EXPERIENCE } from './texts'
import './planner.css'
import { Segment, Segmented } from '../kit/Segmented'

export interface ExperienceSwitchProps {
  experience: Experience
  /** Sets the `plannerExperience` preference. */
  onChange: (experience: Experience) => void
}

export function ExperienceSwitch({ experience, onChange }: ExperienceSwitchProps) {
  useLanguage()
  const options: [Experience, string][] = [
    ['simple', EXPERIENCE.simple],
    ['full', EXPERIENCE.full],
  ]
  return (
    <Segmented className="planner-experience" label={t(EXPERIENCE.group)} title={t(EXPERIENCE.tooltip)}>
      {options.map(([value, label]) => (
        <Segment
          key={value}
          aria-pressed={experience === value}
          onClick={() => {
            if (experience !== value) onChange(value)
          }}
        >
          {t(label)}
        </Segment>
      ))}
    </Segmented>
  )
}
