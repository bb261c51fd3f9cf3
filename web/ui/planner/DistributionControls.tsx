// How the cargo is spread over the containers, the low centre of gravity and the mass centring.
import type { Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { DISTRIBUTION_CHOICES, balance_hint, distribution_choice, distribution_patch, floor_first_checked, weight_choices_disabled, type DistributionChoice } from './distributionChoices'
import { DISTRIBUTION } from './texts'
import { Field } from '../kit/Field'
import './planner.css'
import { Select } from '../kit/Select'
import { Checkbox } from '../kit/Checkbox'

export interface DistributionControlsProps {
  project: Project
  /** Editing is not possible now. */
  disabled: boolean
  /** Hands the project patch to `edit_project`. */
  onEdit: (patch: Partial<Project>) => void
}

export function DistributionControls({ project, disabled, onEdit }: DistributionControlsProps) {
  useLanguage()
  const weightOff = weight_choices_disabled(project)
  return (
    <div className="planner-distribution">
      <Field label={t(DISTRIBUTION.label)} className="planner-distribution__choice">
        <Select
          aria-label={t(DISTRIBUTION.aria)}
          value={distribution_choice(project)}
          disabled={disabled}
          onChange={(event) => onEdit(distribution_patch(event.target.value as DistributionChoice))}
        >
          {DISTRIBUTION_CHOICES.map((c) => (
            <option key={c.choice} value={c.choice} disabled={c.weight && weightOff}>
              {t(c.label)}
            </option>
          ))}
        </Select>
      </Field>
      <Checkbox
        className="planner-distribution__toggle"
        checked={floor_first_checked(project)}
        disabled={disabled}
        onChange={(event) => onEdit({ floorFirst: event.target.checked })}
        label={
          <>
            {t(DISTRIBUTION.floorFirst)}
            <small className="planner-distribution__hint">{t(DISTRIBUTION.floorFirstHint)}</small>
          </>
        }
      />
      <Checkbox
        className="planner-distribution__toggle"
        checked={project.balanceCenter === true}
        disabled={disabled || weightOff}
        onChange={(event) => onEdit({ balanceCenter: event.target.checked })}
        label={
          <>
            {t(DISTRIBUTION.balance)}
            <small className="planner-distribution__hint">{t(balance_hint(project))}</small>
          </>
        }
      />
    </div>
  )
}
