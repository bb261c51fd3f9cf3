// The model's extraction of cargo rows from a document, and its check against the document itself: every
// value must come with a quotation, a quotation from a text page must really be on that page, and a value
// without one is cleared rather than trusted. Scanned pages cannot be searched, so their quotations stay
// marked unverified for the person to compare.

import { PlannerError } from '../core/messages'
import { z } from '../core/zodSetup'
import {
  CHECK_RULES,
  ENTER_BASICS,
  FIELD_CLEARED,
  IMPORT_REPLY_INVALID,
  QUOTE_NOT_FOUND,
  SCAN_QUOTES_UNVERIFIED,
  SOURCE_PAGE_MISSING,
  ZERO_WEIGHT,
} from './documentTexts'
import { DocumentImportLimits, type ImportDocument } from './importDocument'

export const DOCUMENT_IMPORT_SCHEMA_NAME = 'stowra_document_import'

const SOURCE_FIELDS = ['name', 'length', 'width', 'height', 'quantity', 'weight', 'shape', 'upright', 'stackable', 'floorOnly', 'note'] as const
export type SourceField = (typeof SOURCE_FIELDS)[number]

const size = z.number().positive().max(100_000).nullable()
const rule = z.boolean().nullable()

const SourceSchema = z.strictObject({
  field: z.enum(SOURCE_FIELDS),
  page: z.number().int().min(1).max(DocumentImportLimits.pages),
  quote: z.string().min(1).max(600),
})

const DraftSchema = z.strictObject({
  name: z.string().max(300),
  length: size,
  width: size,
  height: size,
  quantity: z.number().int().min(1).max(2_500).nullable(),
  weight: z.number().min(0).max(1_000_000).nullable(),
  shape: z.enum(['box', 'cylinder']),
  upright: rule,
  stackable: rule,
  floorOnly: rule,
  note: z.string().max(1_000),
  sources: z.array(SourceSchema).max(33),
})

export const ImportExtractionSchema = z.strictObject({
  summary: z.string().max(1_500),
  drafts: z.array(DraftSchema).max(DocumentImportLimits.drafts),
})

export type ImportExtraction = z.infer<typeof ImportExtractionSchema>
type ExtractedDraft = ImportExtraction['drafts'][number]

export interface CheckedSource {
  field: SourceField
  page: number
  quote: string
  verified: boolean
}

export interface CheckedDraft extends Omit<ExtractedDraft, 'sources'> {
  id: string
  sources: CheckedSource[]
  /** Source-language texts for the person reviewing the row. */
  warnings: string[]
}

export interface CheckedExtraction {
  summary: string
  drafts: CheckedDraft[]
}

/** The reply's JSON schema as the provider takes it. */
export function extraction_json_schema(): Record<string, unknown> {
  const { $schema: _schema, ...schema } = z.toJSONSchema(ImportExtractionSchema) as Record<string, unknown>
  return schema
}

const squeeze = (text: string) => text.replace(/\s+/g, ' ').trim()

const CLEARED_IF_UNSOURCED = ['name', 'length', 'width', 'height', 'quantity', 'weight'] as const
const RULES = ['upright', 'stackable', 'floorOnly'] as const

function checkDraft(draft: ExtractedDraft, index: number, document: ImportDocument): CheckedDraft {
  const sources = draft.sources.map((source) => {
    const page = document.pages.find((p) => p.page === source.page)
    if (!page) throw new PlannerError(SOURCE_PAGE_MISSING)
    const verified = squeeze(page.text).includes(squeeze(source.quote))
    if (!verified && page.imageDataUrl === undefined) throw new PlannerError(QUOTE_NOT_FOUND)
    return { ...source, verified }
  })
  const sourced = new Set(sources.map((s) => s.field))
  const checked: CheckedDraft = { ...draft, id: `import-${index}`, sources, warnings: [] }
  for (const field of CLEARED_IF_UNSOURCED) {
    if (sourced.has(field)) continue
    if (field === 'name') {
      if (checked.name.trim() === '') continue
      checked.name = ''
    } else {
      if (checked[field] === null) continue
      checked[field] = null
    }
    checked.warnings.push(FIELD_CLEARED)
  }
  if (checked.weight === 0) {
    checked.weight = null
    checked.warnings.push(ZERO_WEIGHT)
  }
  for (const field of RULES) if (!sourced.has(field)) checked[field] = null
  if (sources.some((s) => !s.verified)) checked.warnings.push(SCAN_QUOTES_UNVERIFIED)
  if (RULES.some((field) => checked[field] === null)) checked.warnings.push(CHECK_RULES)
  const basics = [checked.length, checked.width, checked.height, checked.quantity]
  if (checked.name.trim() === '' || basics.some((value) => value === null)) checked.warnings.push(ENTER_BASICS)
  return checked
}

/** The reply checked against the document; throws the user's message when the whole import must be refused. */
export function check_extraction(reply: unknown, document: ImportDocument): CheckedExtraction {
  const parsed = ImportExtractionSchema.safeParse(reply)
  if (!parsed.success) throw new PlannerError(IMPORT_REPLY_INVALID)
  return { summary: parsed.data.summary, drafts: parsed.data.drafts.map((draft, index) => checkDraft(draft, index, document)) }
}
