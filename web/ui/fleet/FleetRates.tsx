// The fleet dialog's own transport rates, folded away unless the objective is cost: the currency, the rate
// date and one rate per type and current vehicle, with the former shared rate offered where it applies.
import { useId } from 'react'
import type { Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { FLEET_CURRENCIES, FleetSearchLimits } from '../../engine/solvers/fleetOptions'
import type { FleetSettingsIssue } from '../../engine/solvers/fleetSettings'
import { Button } from '../kit/Button'
import { Field } from '../kit/Field'
import { formatAmount, legacy_offer, type RateRow } from './fleetDialogModel'
import { with_rate, type FleetForm } from './fleetForm'
import { FLEET } from './fleetTexts'
import { Select } from '../kit/Select'
import { FieldText } from '../kit/FieldText'

export interface FleetRatesProps {
  project: Project
  form: FleetForm
  rows: readonly RateRow[]
  issues: readonly FleetSettingsIssue[]
  open: boolean
  onOpenChange: (open: boolean) => void
  onChange: (next: Partial<FleetForm>) => void
}

export function FleetRates({ project, form, rows, issues, open, onOpenChange, onChange }: FleetRatesProps) {
  const locale = useLanguage()
  const rateId = useId()
  const saved = project.fleetComparison
  const setRate = (key: string, text: string) => onChange(with_rate(form, key, text))
  return (
    <details className="fleet-dialog__rates" open={open || form.objective === 'cost'} onToggle={(e) => onOpenChange(e.currentTarget.open)}>
      <summary>{t(FLEET.ratesFold)}</summary>
      <FieldText kind="hint">{t(FLEET.ratesNote)}</FieldText>
      <div className="fleet-dialog__rate-grid">
        <Field label={t(FLEET.currency)}>
          <Select value={form.currency} onChange={(e) => onChange({ currency: e.target.value, rates: {}, objective: 'units' })}>
            {FLEET_CURRENCIES.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={t(FLEET.rateDate)}>
          <input className="input" type="date" required value={form.rateDate} aria-invalid={form.rateDate === ''} onChange={(e) => onChange({ rateDate: e.target.value })} />
        </Field>
        {rows.map((row) => {
          const value = Object.hasOwn(form.rates, row.key) ? form.rates[row.key]! : ''
          const offer = value === '' ? legacy_offer(row.key, project, issues, saved?.currency, form.currency) : null
          const id = `${rateId}-${row.key}`
          return (
            <Field key={row.key} label={t(FLEET.rateFor, { p0: row.label })} htmlFor={id}>
              <input id={id} className="input" type="number" min={0} max={FleetSearchLimits.maxUnitRateCents / 100} step={0.01} value={value} onChange={(e) => setRate(row.key, e.target.value)} />
              {offer !== null && (
                <Button size="sm" variant="ghost" onClick={() => setRate(row.key, String(offer))}>
                  {t(FLEET.usePrevious, { p0: formatAmount(offer, form.currency, locale) })}
                </Button>
              )}
            </Field>
          )
        })}
      </div>
      <FieldText kind="hint">{t(FLEET.currencyNote)}</FieldText>
    </details>
  )
}
