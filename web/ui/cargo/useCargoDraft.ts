// The cargo form's draft: the row as edited, the quantity and unloading queue as typed, the save under
// way and its refusal, and the simple form's "Advanced" section, opened when a field inside it is invalid.
import { useRef, useState, type FormEvent } from 'react'
import type { CargoRow, Rotation } from '../../engine/core/model'
import { CHECK_ROW_MESSAGE, finished_row, row_draft_acceptable } from './cargoRules'

/** Receives the finished row; a returned text is shown as the reason the save was refused. */
export type SaveRow = (row: CargoRow) => string | null | void | Promise<string | null | void>

/** An emptied figure stays in the draft as not a number, which the save check refuses. */
export const typed = (v: number | null) => (v === null ? Number.NaN : v)

export function useCargoDraft(initial: CargoRow, disabled: boolean, onSave: SaveRow) {
  const formRef = useRef<HTMLFormElement>(null)
  const [draft, setDraft] = useState<CargoRow>(() => structuredClone(initial))
  const [quantityText, setQuantityText] = useState(() => String(initial.quantity))
  const [unloadText, setUnloadText] = useState(() => String(initial.unloadOrder ?? 0))
  const [error, setError] = useState<string | null>(null)
  const [advancedOpen, setAdvancedOpen] = useState(false)
  const [saving, setSaving] = useState(false)

  const edit = (patch: Partial<CargoRow>) => setDraft((d) => ({ ...d, ...patch }))
  const setRotation = (value: Rotation) => edit({ rotation: value, upright: value === 'horizontal' })
  const setMassCenter = (on: boolean) =>
    setDraft((d) => {
      if (!on) {
        const { massCenter: _gone, ...rest } = d
        return rest
      }
      return { ...d, massCenter: { x: d.length / 2, y: d.width / 2, z: d.height / 2 } }
    })
  const setBearingArea = (value: number | null) =>
    setDraft((d) => {
      const { bearingArea: _old, ...rest } = d
      return value === null ? rest : { ...rest, bearingArea: value }
    })

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    if (disabled || saving) return
    const row: CargoRow = { ...draft, quantity: quantityText.trim() === '' ? Number.NaN : Number(quantityText) }
    const order = Number(unloadText)
    if (unloadText.trim() === '' || order === 0) delete row.unloadOrder
    else row.unloadOrder = order
    if (!row_draft_acceptable(row)) {
      setError(CHECK_ROW_MESSAGE)
      return
    }
    // The remaining ranges are the browser's own checks; an invalid field in the closed section opens it.
    if (!formRef.current?.checkValidity()) return
    setError(null)
    setSaving(true)
    try {
      const refused = await onSave(finished_row(row))
      if (typeof refused === 'string') setError(refused)
    } finally {
      setSaving(false)
    }
  }

  const onInvalid = (event: FormEvent<HTMLFormElement>) => {
    const field = event.target as HTMLInputElement
    if (formRef.current?.querySelector(':invalid') !== field) return
    const section = field.closest('details')
    if (section && !section.open) section.open = true
    setAdvancedOpen(true)
    field.focus()
    field.reportValidity()
  }

  // Typed changes a stray close would lose: the dialog asks before it lets them go.
  const unsaved =
    JSON.stringify(draft) !== JSON.stringify(initial) || quantityText !== String(initial.quantity) || unloadText !== String(initial.unloadOrder ?? 0)

  return {
    formRef,
    unsaved,
    draft,
    setDraft,
    edit,
    setRotation,
    setMassCenter,
    setBearingArea,
    quantityText,
    setQuantityText,
    unloadText,
    setUnloadText,
    error,
    saving,
    advancedOpen,
    setAdvancedOpen,
    submit,
    onInvalid,
  }
}

export type CargoDraft = ReturnType<typeof useCargoDraft>
