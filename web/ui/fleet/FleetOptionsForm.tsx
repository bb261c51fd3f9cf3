// The fleet dialog's options to compare: the transport types found by name, the most vehicles a new option
// may use, the objective and the user's own rates.
import { Ship, Truck } from 'lucide-react'
import { useId, useState } from 'react'
import { search_catalogue, type EquipmentPreset } from '../../engine/core/catalogue'
import type { Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { FleetSearchLimits } from '../../engine/solvers/fleetOptions'
import type { FleetSettingsIssue } from '../../engine/solvers/fleetSettings'
import { Field } from '../kit/Field'
import { some_usable_rate, type BodyNames, type RateRow } from './fleetDialogModel'
import { toggled_presets, valid_limit, with_presets, type FleetForm } from './fleetForm'
import { FleetRates } from './FleetRates'
import { FLEET } from './fleetTexts'
import { FieldText } from '../kit/FieldText'
import { Checkbox } from '../kit/Checkbox'

export interface FleetOptionsFormProps {
  project: Project
  form: FleetForm
  /** One rate row per selected type and other rate key of the current vehicles. */
  rows: readonly RateRow[]
  issues: readonly FleetSettingsIssue[]
  names: BodyNames
  disabled: boolean
  onChange: (next: Partial<FleetForm>) => void
}

export function FleetOptionsForm({ project, form, rows, issues, names, disabled, onChange }: FleetOptionsFormProps) {
  const searchId = useId()
  const limitNoteId = useId()
  const limitValid = valid_limit(form.maxVehicles)
  const [query, setQuery] = useState('')
  // The fold stays open while the objective is cost; otherwise it is the user's to open and close.
  const [ratesOpen, setRatesOpen] = useState(form.objective === 'cost')
  const usable = some_usable_rate(form.rates)
  // The names are searched in the interface language, so the list follows a language change.
  const matches = search_catalogue(query, 'all', (entry) => t(entry.equipment.name))
  const full = form.presetIds.length >= FleetSearchLimits.maxSelectedPresets

  const toggle = (entry: EquipmentPreset) => {
    const next = toggled_presets(form.presetIds, entry.equipment.preset)
    if (next) onChange(with_presets(form, next, project))
  }

  return (
    <fieldset className="fleet-dialog__group" disabled={disabled}>
      <legend>{t(FLEET.group)}</legend>
      {/* The types are a labelled group whose search field is named by its own hint line. */}
      <div className="field">
        <FieldText kind="label" as="span">{t(FLEET.types)}</FieldText>
        <FieldText kind="hint" as="label" htmlFor={searchId}>
          {t(FLEET.findType)}
        </FieldText>
        <input id={searchId} className="input" type="search" value={query} placeholder={t(FLEET.findPlaceholder)} onChange={(e) => setQuery(e.target.value)} />
        <FieldText kind="hint">{t(FLEET.chooseUpTo, { p0: FleetSearchLimits.maxSelectedPresets, p1: form.presetIds.length })}</FieldText>
        {matches.length === 0 ? (
          <FieldText kind="hint">{t(FLEET.noneFound)}</FieldText>
        ) : (
          <div className="fleet-dialog__types">
            {matches.map((entry) => {
              const on = form.presetIds.includes(entry.equipment.preset)
              return (
                <Checkbox
                  key={entry.equipment.preset}
                  className="fleet-dialog__type"
                  checked={on}
                  disabled={!on && full}
                  onChange={() => toggle(entry)}
                  label={
                    <>
                      <span className="fleet-dialog__type-name">
                        {entry.category === 'road' ? <Truck size={14} aria-label={t(FLEET.road)} role="img" /> : <Ship size={14} aria-label={t(FLEET.sea)} role="img" />}
                        {names.name(entry.equipment)}
                      </span>
                      <span className="fleet-dialog__figures">{names.figures(entry.equipment)}</span>
                    </>
                  }
                />
              )
            })}
          </div>
        )}
      </div>

      <Field label={t(FLEET.maxUnits)} noteId={limitNoteId} error={limitValid ? undefined : t(FLEET.maxUnitsRange, { p0: FleetSearchLimits.maxVehicles })}>
        <input
          className="input fleet-dialog__number"
          type="number"
          min={1}
          max={FleetSearchLimits.maxVehicles}
          step={1}
          required
          value={form.maxVehicles}
          aria-invalid={!limitValid}
          aria-describedby={limitValid ? undefined : limitNoteId}
          onChange={(e) => onChange({ maxVehicles: e.target.value })}
        />
      </Field>

      <fieldset className="fleet-dialog__objective">
        <legend>{t(FLEET.objective)}</legend>
        <Checkbox type="radio" name="fleet-objective" checked={form.objective === 'units'} onChange={() => onChange({ objective: 'units' })} label={t(FLEET.fewer)} />
        {usable && <Checkbox type="radio" name="fleet-objective" checked={form.objective === 'cost'} onChange={() => onChange({ objective: 'cost' })} label={t(FLEET.cheaper)} />}
      </fieldset>

      <FleetRates project={project} form={form} rows={rows} issues={issues} open={ratesOpen} onOpenChange={setRatesOpen} onChange={onChange} />
    </fieldset>
  )
}
