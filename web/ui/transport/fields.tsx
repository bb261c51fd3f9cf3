// The labelled number fields of the transport form: a measurement in the project's units, or a plain figure.
import { useId, useState, type ReactNode } from 'react'
import { field_precision, type Quantity } from '../../engine/core/units'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'
import { Field } from '../kit/Field'

interface NumberFieldProps {
  label: string
  value: number | null | undefined
  onChange: (value: number | null) => void
  min?: number
  max?: number
  step?: number
  required?: boolean
  placeholder?: string
  hint?: string
}

export function MeasureField({ quantity, ...props }: NumberFieldProps & { quantity: Quantity }) {
  const m = useMeasurements()
  return <FieldFrame {...props} unit={m.u(quantity)} quantity={quantity} system={undefined} />
}

/** A figure without unit conversion (a percentage): the metric field parses it as typed. */
export function PlainField({ unit, ...props }: NumberFieldProps & { unit: string }) {
  return <FieldFrame {...props} unit={unit} quantity="length" system="metric" />
}

function FieldFrame({
  label,
  value,
  onChange,
  min,
  max,
  step = 0.1,
  required,
  placeholder,
  hint,
  unit,
  quantity,
  system,
}: NumberFieldProps & { unit: string; quantity: Quantity; system: 'metric' | undefined }) {
  const id = useId()
  return (
    <Field className="transport-field" htmlFor={id} label={label} hint={hint}>
      <span className="transport-field__control">
        <MetricInput
          id={id}
          className="transport-input"
          value={value}
          quantity={quantity}
          unitSystem={system}
          precision={field_precision(quantity)}
          onChange={onChange}
          min={min}
          max={max}
          step={step}
          required={required}
          placeholder={placeholder}
          aria-describedby={hint ? `${id}-hint` : undefined}
        />
        <span className="transport-field__unit">{unit}</span>
      </span>
    </Field>
  )
}

export function Toggle({ label, checked, onChange, disabled }: { label: string; checked: boolean; onChange: (on: boolean) => void; disabled?: boolean }) {
  return (
    <label className="transport-toggle">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(e) => onChange(e.currentTarget.checked)} />
      <span>{label}</span>
    </label>
  )
}

/**
 * A disclosure section that starts open when its model is set and opens when one appears,
 * but never closes by itself: switching a model off must not pull the section away from the pointer.
 */
export function ModelSection({ title, hasModel, children }: { title: string; hasModel: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(hasModel)
  const [had, setHad] = useState(hasModel)
  if (had !== hasModel) {
    setHad(hasModel)
    if (hasModel) setOpen(true)
  }
  return (
    <details className="transport-section" open={open} onToggle={(e) => setOpen(e.currentTarget.open)}>
      <summary className="transport-section__title">{title}</summary>
      {children}
    </details>
  )
}
