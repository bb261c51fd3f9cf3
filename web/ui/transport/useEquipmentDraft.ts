// The transport form's draft: the bodies as edited, the container they are edited for, the count as
// typed, the details' fold, and the save that checks the fields and the project before it goes out.
import { useRef, useState, type FormEvent } from 'react'
import type { Equipment, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { draft_from_project, equipment_to_save, needs_detail, parse_count, project_with_draft, resize_draft, type EditTarget } from './equipmentDraft'

export type PlannerExperience = 'simple' | 'full'

/** Saves the bodies: the first carrying the count, the per-container list, and whether to recalculate. */
export type SaveEquipment = (equipment: Equipment, containers: Equipment[], recalculate: boolean) => Promise<boolean> | boolean

export function useEquipmentDraft(project: Project, experience: PlannerExperience, onSaveEquipment: SaveEquipment) {
  const [draft, setDraft] = useState(() => draft_from_project(project))
  const [target, setTarget] = useState<EditTarget>('all')
  const [countText, setCountText] = useState(String(draft.length))
  const [error, setError] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const [detailsOpen, setDetailsOpen] = useState(() => needs_detail(draft))
  const [shownExperience, setShownExperience] = useState(experience)
  const formRef = useRef<HTMLFormElement>(null)

  if (shownExperience !== experience) {
    setShownExperience(experience)
    if (experience === 'simple' && needs_detail(draft)) setDetailsOpen(true)
  }

  const change = (next: Equipment[]) => {
    setDraft(next)
    setError(null)
  }

  const resize = (text: string) => {
    setCountText(text)
    const count = parse_count(text)
    if (count === undefined || count === draft.length) return
    const resized = resize_draft(draft, target, count)
    change(resized.draft)
    setTarget(resized.target)
  }

  // Both buttons check the fields first: a required field left empty keeps its last value in
  // the draft, and saving that would store a figure the form no longer shows.
  const save = async (recalculate: boolean) => {
    const form = formRef.current
    if (form) {
      const invalid = form.querySelector<HTMLInputElement>('input:invalid, select:invalid')
      if (invalid) {
        // A field hidden in the collapsed details cannot show its message: open them first.
        if (invalid.closest('[data-details]') && !detailsOpen) setDetailsOpen(true)
        requestAnimationFrame(() => {
          invalid.focus()
          invalid.reportValidity()
        })
        return
      }
    }
    const messages = validate_project(project_with_draft(project, draft))
    if (messages.length > 0) {
      setError(messages[0]!)
      return
    }
    const { equipment, containers } = equipment_to_save(draft)
    setBusy(true)
    try {
      await onSaveEquipment(equipment, containers, recalculate)
    } finally {
      setBusy(false)
    }
  }

  const submit = (event: FormEvent) => {
    event.preventDefault()
    void save(true)
  }

  return {
    formRef,
    draft,
    change,
    target,
    setTarget,
    countText,
    resize,
    /** Shows the count the draft has once the field is left. */
    settleCount: () => setCountText(String(draft.length)),
    error,
    busy,
    detailsOpen,
    setDetailsOpen,
    save,
    submit,
  }
}

export type EquipmentDraft = ReturnType<typeof useEquipmentDraft>
