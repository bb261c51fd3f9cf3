// The fields of the securing case editor: a titled section, a text field and a force field in the
// project's force unit.
import type { ReactNode } from 'react'
import { field_precision } from '../../engine/core/units'
import { SECURING_LIMITS } from '../../engine/core/securingRecord'
import { Field } from '../kit/Field'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'

const MAX_TEXT = 500

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="securing-section">
      <legend>{title}</legend>
      {children}
    </fieldset>
  )
}

export function TextField({ label, value, max = MAX_TEXT, disabled, onChange }: { label: string; value: string; max?: number; disabled: boolean; onChange: (v: string) => void }) {
  return (
    <Field label={label}>
      <input className="input" type="text" maxLength={max} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)} />
    </Field>
  )
}

export function ForceField({ label, value, disabled, onChange }: { label: string; value: number | null; disabled: boolean; onChange: (v: number | null) => void }) {
  const m = useMeasurements()
  return (
    <Field
      label={
        <>
          {label}, {m.u('force')}
        </>
      }
    >
      <MetricInput className="input" quantity="force" precision={field_precision('force')} min={0} max={SECURING_LIMITS.maxForceDaN} value={value} disabled={disabled} onChange={onChange} />
    </Field>
  )
}
