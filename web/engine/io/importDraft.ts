// The draft handed to the cargo import review: one row per extracted item, with the quotations it came
// from and the warnings the reviewer should see. Nothing here touches the project.

import { TYPED_TEXT_SOURCE } from './documentTexts'
import type { CheckedExtraction, SourceField } from './importExtraction'

export type ImportOrigin = 'document' | 'text' | 'proposal'

export interface ImportDraftSource {
  field: SourceField | 'maxTopLoad' | 'codes'
  kind: 'quote' | 'statement'
  page: number | null
  quote: string
  verified: boolean
}

export interface ImportDraftCode {
  scheme: 'sku' | 'gtin' | 'customer' | 'supplier'
  value: string
}

export interface ImportDraftItem {
  key: string
  itemId: string | null
  name: string
  length: number | null
  width: number | null
  height: number | null
  quantity: number | null
  weight: number | null
  maxTopLoad: number | null
  shape: 'box' | 'cylinder'
  upright: boolean | null
  stackable: boolean | null
  floorOnly: boolean | null
  note: string
  codes: ImportDraftCode[]
  sources: ImportDraftSource[]
  questions: string[]
  suggestions: { packageId: string; reason: 'code' | 'name' }[]
  warnings: string[]
}

export interface ImportDraft {
  origin: ImportOrigin
  sourceKind: ImportOrigin | 'dictation' | 'agent'
  sourceName: string
  summary: string
  notes: string[]
  shipmentMassKg: number | null
  items: ImportDraftItem[]
}

/** Rounded to 0.001, as every size and mass of a draft. */
export const to_thousandths = (value: number | null) => (value === null ? null : Math.round(value * 1000) / 1000)

export function to_import_draft(extraction: CheckedExtraction, origin: 'document' | 'text', sourceName: string): ImportDraft {
  const typed = origin === 'text'
  return {
    origin,
    sourceKind: origin,
    sourceName: typed ? TYPED_TEXT_SOURCE : sourceName,
    summary: extraction.summary,
    notes: [],
    shipmentMassKg: null,
    items: extraction.drafts.map((draft) => {
      const length = to_thousandths(draft.length)
      return {
        key: draft.id,
        itemId: null,
        name: draft.name,
        length,
        width: draft.shape === 'cylinder' ? length : to_thousandths(draft.width),
        height: to_thousandths(draft.height),
        quantity: draft.quantity,
        weight: to_thousandths(draft.weight),
        maxTopLoad: null,
        shape: draft.shape,
        upright: draft.upright,
        stackable: draft.stackable,
        floorOnly: draft.floorOnly,
        note: draft.note,
        codes: [],
        sources: draft.sources.map((s) =>
          typed ? { field: s.field, kind: 'statement' as const, page: null, quote: s.quote, verified: s.verified } : { field: s.field, kind: 'quote' as const, page: s.page, quote: s.quote, verified: s.verified },
        ),
        questions: [],
        suggestions: [],
        warnings: draft.warnings,
      }
    }),
  }
}
