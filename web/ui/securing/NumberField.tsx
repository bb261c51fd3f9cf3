// A plain number field whose empty text means an unknown value (null). Out-of-range numbers are kept as
// typed so that the case check refuses them on save instead of the field silently changing them.
import { useState } from 'react'
import { parse_display_number } from '../../engine/core/units'
import { Field } from '../kit/Field'

export interface NumberFieldProps {
  label: string
  value: number | null
  onChange: (value: number | null) => void
  min: number
  max: number
  integer?: boolean
  disabled: boolean
}

export function NumberField({ label, value, onChange, min, max, integer = false, disabled }: NumberFieldProps) {
  const [text, setText] = useState(value === null ? '' : String(value))
  return (
    <Field label={label}>
      <input
        className="input"
        type="number"
        inputMode={integer ? 'numeric' : 'decimal'}
        step={integer ? 1 : 'any'}
        min={min}
        max={max}
        value={text}
        disabled={disabled}
        onChange={(event) => {
          setText(event.target.value)
          const parsed = parse_display_number(event.target.value)
          onChange(parsed === undefined ? null : parsed)
        }}
      />
    </Field>
  )
}
