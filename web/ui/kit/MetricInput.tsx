// A number field that edits a metric value in the units of the project's system.
import { useState, type HTMLAttributes, type InputHTMLAttributes, type KeyboardEvent, type KeyboardEventHandler } from 'react'
import {
  format_for_input,
  from_display,
  input_step,
  parse_display_number,
  parse_measure,
  to_display,
  type Quantity,
  type UnitSystem,
} from '../../engine/core/units'
import { useUnitSystem } from './measurements'

type FieldAttributes = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'type' | 'value' | 'defaultValue' | 'onChange' | 'min' | 'max' | 'step' | 'onKeyDown' | 'required' | 'inputMode'
>

export interface MetricInputProps extends FieldAttributes {
  /** The value in metric units; null for an empty field. */
  readonly value: number | null | undefined
  readonly quantity: Quantity
  /** Receives every accepted value in metric units (null when cleared). */
  readonly onChange: (value: number | null) => void
  /** Metric bounds. */
  readonly min?: number
  readonly max?: number
  /** The arrow-key step of a metric field; imperial fields step by the quantity's own step. */
  readonly step?: number
  readonly unitSystem?: UnitSystem
  /** Decimals shown in imperial units (default 6). */
  readonly precision?: number
  readonly onKeyDown?: KeyboardEventHandler<HTMLInputElement>
  readonly required?: boolean
  /**
   * What the caller stores for an emptied field: when it comes back after the field was emptied, the field
   * stays empty, so the digits typed next are the field's whole text.
   */
  readonly emptyValue?: number
  /**
   * What the caller is sent for a text that reads as no number (letters, a lone sign); when it comes back
   * the text stays as typed. Without it such a text sends nothing and the last value stands.
   */
  readonly unreadableValue?: number
  readonly inputMode?: HTMLAttributes<HTMLInputElement>['inputMode']
}

interface Shown {
  readonly value: number | null | undefined
  readonly quantity: Quantity
  readonly system: UnitSystem
  readonly precision: number
  readonly min: number | undefined
  readonly max: number | undefined
}

const same_value = (a: number | null | undefined, b: number | null | undefined) => Object.is(a, b)

/**
 * What a typed text sends: its metric value, null for an empty field, the unreadable value for a text that
 * reads as no number (`unparseable` is the browser's own verdict on it); null when it sends nothing.
 */
export function read_field(
  typed: string,
  unparseable: boolean,
  quantity: Quantity,
  system: UnitSystem,
  { required, unreadableValue }: { required?: boolean | undefined; unreadableValue?: number | undefined } = {},
): { value: number | null } | null {
  const parsed = unparseable ? undefined : parse_measure(typed, quantity, system)
  if (parsed === undefined) return unreadableValue === undefined ? null : { value: unreadableValue }
  if (parsed === null && required) return null
  return { value: parsed }
}

export function MetricInput({
  value,
  quantity,
  onChange,
  min,
  max,
  step,
  unitSystem,
  precision = 6,
  onKeyDown,
  required,
  emptyValue,
  unreadableValue,
  inputMode = 'decimal',
  ...field
}: MetricInputProps) {
  const system = useUnitSystem(unitSystem)
  const digits = Math.min(12, Math.max(0, Math.trunc(precision)))
  const build = () => format_for_input(value, quantity, system, { precision: digits, min, max })
  const [text, setText] = useState(build)
  // The value this field last sent out: when it comes back as the new value, the text
  // the user is typing stays as typed instead of being rewritten from the value.
  const [emitted, setEmitted] = useState<{ value: number | null } | undefined>(undefined)
  const [shown, setShown] = useState<Shown>({ value, quantity, system, precision: digits, min, max })

  const ownEcho = (sent: { value: number | null }) => same_value(sent.value, value) || (sent.value === null && emptyValue !== undefined && same_value(value, emptyValue))
  const onlyValueChanged =
    shown.quantity === quantity && shown.system === system && shown.precision === digits && shown.min === min && shown.max === max
  if (!onlyValueChanged || !same_value(shown.value, value)) {
    setShown({ value, quantity, system, precision: digits, min, max })
    if (!(onlyValueChanged && emitted && ownEcho(emitted))) {
      setText(build())
      // Once the text shows a value from outside, an undo back to the emitted value
      // must show that value too instead of keeping the outside one on screen.
      setEmitted(undefined)
    }
  }

  const displayMin = to_display(min, quantity, system)
  const displayMax = to_display(max, quantity, system)

  const accept = (typed: string, unparseable: boolean) => {
    setText(typed)
    const reading = read_field(typed, unparseable, quantity, system, { required, unreadableValue })
    if (reading === null) return
    setEmitted(reading)
    onChange(reading.value)
  }

  const stepByKey = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event)
    if (event.defaultPrevented || field.readOnly || field.disabled) return
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return
    event.preventDefault()
    const current = parse_display_number(text) ?? 0
    const delta = system === 'metric' && step !== undefined && Number.isFinite(step) ? step : input_step(quantity, system)
    let next = event.key === 'ArrowUp' ? current + delta : current - delta
    if (displayMin !== undefined) next = Math.max(next, displayMin)
    if (displayMax !== undefined) next = Math.min(next, displayMax)
    const rounded = Number(next.toFixed(digits))
    if (!Number.isFinite(from_display(rounded, quantity, system))) return
    accept(String(rounded), false)
  }

  return (
    <input
      {...field}
      type="number"
      step="any"
      inputMode={inputMode}
      required={required}
      min={displayMin}
      max={displayMax}
      data-unit-system={system}
      data-quantity={quantity}
      value={text}
      onChange={(event) => accept(event.currentTarget.value, event.currentTarget.validity.badInput)}
      onKeyDown={stepByKey}
    />
  )
}
