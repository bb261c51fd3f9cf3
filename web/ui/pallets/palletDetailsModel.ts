// The edits of a pallet row in its details dialog: name, note and the measured support area.

import type { CargoRow } from '../../engine/core/model'
import { pallet_row_valid } from '../../engine/core/pallet'
import { SUPPORT_AREA_INVALID } from './palletTexts'

export const MAX_PALLET_NAME = 160
export const MAX_PALLET_NOTE = 1000

export interface DetailsDraft {
  name: string
  note: string
  /** cm²; null when not confirmed. */
  bearingArea: number | null
}

export function details_draft(row: CargoRow): DetailsDraft {
  return { name: row.name, note: row.note, bearingArea: row.bearingArea ?? null }
}

/** Save is offered only while the name holds more than blanks. */
export function can_save_details(draft: DetailsDraft): boolean {
  return draft.name.trim().length > 0
}

/** The edited row, or the reason it is refused; only a row that still makes a valid pallet is handed on. */
export function edited_pallet_row(row: CargoRow, draft: DetailsDraft): { row: CargoRow } | { problem: string } | null {
  const name = draft.name.trim()
  if (name.length === 0 || name.length > MAX_PALLET_NAME || draft.note.length > MAX_PALLET_NOTE) return null
  const { bearingArea: _old, ...rest } = row
  const edited: CargoRow = { ...rest, name, note: draft.note }
  if (draft.bearingArea !== null) edited.bearingArea = draft.bearingArea
  return pallet_row_valid(edited) ? { row: edited } : { problem: SUPPORT_AREA_INVALID }
}
