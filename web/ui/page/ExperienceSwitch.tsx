// The simple / full switch; it changes only the presentation, never the project.
import { t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import type { Experience } from '../../session/store/experience'
import { EXPERIENCE } from './texts'
import './page.css'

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
    <div className="segmented page-experience" role="group" aria-label={t(EXPERIENCE.group)} title={t(EXPERIENCE.tooltip)}>
      {options.map(([value, label]) => (
        <button
          key={value}
          type="button"
          className="button button--small"
          aria-pressed={experience === value}
          onClick={() => {
            if (experience !== value) onChange(value)
          }}
        >
          {t(label)}
        </button>
      ))}
    </div>
  )
}
