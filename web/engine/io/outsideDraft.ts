// A cargo draft prepared outside the program (by another tool or agent) and opened as a JSON file. It is
// read strictly, every unit converted to centimetres and kilograms, and handed to the same review as an
// extraction; its quotations cannot be checked here, so all stay unverified.

import { LANGUAGE_CODES } from '../i18n/languages'
import { z } from '../core/zodSetup'
import { CHECK_RULES, EXTERNAL_SOURCES_UNVERIFIED, VALUES_CONVERTED } from './documentTexts'
import { to_thousandths, type ImportDraft, type ImportDraftItem } from './importDraft'

export const OUTSIDE_DRAFT_MAX_BYTES = 1_000_000
export type OutsideDraftFailure = { code: 'proposal_too_large' } | { code: 'proposal_not_json' } | { code: 'proposal_invalid'; issues: string[] }

// Control characters, unpaired surrogates and bidirectional controls; `name` and `note` may hold tab and line breaks.
const UNSAFE = /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/
const UNSAFE_MULTILINE = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/
const line = (min: number, max: number) => z.string().min(min).max(max).refine((t) => t.trim() === t && !UNSAFE.test(t), 'unsafe_text')
const multiline = (max: number) => z.string().max(max).refine((t) => !UNSAFE_MULTILINE.test(t), 'unsafe_text')

const LENGTH_UNITS = { cm: 1, mm: 0.1, m: 100, in: 2.54 } as const
const MASS_UNITS = { kg: 1, g: 0.001, lb: 0.45359237 } as const
const Length = z.strictObject({ value: z.number().positive().max(100_000), unit: z.enum(['cm', 'mm', 'm', 'in']) })
const Mass = z.strictObject({ value: z.number().positive().max(1_000_000), unit: z.enum(['kg', 'g', 'lb']) })

/** GTIN check digit: digits from the right, the check digit excluded, weighted 3, 1, 3, ... */
function gtinValid(value: string): boolean {
  if (!/^(\d{8}|\d{12,14})$/.test(value)) return false
  const digits = [...value].map(Number)
  const check = digits.pop()!
  const sum = digits.reverse().reduce((s, d, i) => s + d * (i % 2 === 0 ? 3 : 1), 0)
  return (10 - (sum % 10)) % 10 === check
}

function normalCode(scheme: string, value: string): string {
  const text = value.normalize('NFKC').trim().replace(/\s+/g, ' ')
  return scheme === 'gtin' ? text.replace(/[\s-]/g, '') : text.toUpperCase()
}

const Code = z
  .strictObject({ scheme: z.enum(['sku', 'gtin', 'customer', 'supplier']), value: line(1, 64) })
  .refine((c) => normalCode(c.scheme, c.value) === c.value && (c.scheme !== 'gtin' || gtinValid(c.value)), 'code_not_normal')

const EVIDENCE_FIELDS = ['name', 'length', 'width', 'height', 'quantity', 'weight', 'shape', 'upright', 'stackable', 'floorOnly', 'maxTopLoad', 'note', 'codes'] as const
const Evidence = z
  .strictObject({ field: z.enum(EVIDENCE_FIELDS), kind: z.enum(['quote', 'statement']), page: z.number().int().min(1).max(10_000).nullable(), quote: line(1, 600) })
  .refine((e) => (e.kind === 'quote') === (e.page !== null), 'page_for_quotes_only')

const Item = z
  .strictObject({
    itemId: z.string().regex(/^[A-Za-z0-9_.-]{1,64}$/).nullable(),
    name: multiline(300),
    length: Length.nullable(),
    width: Length.nullable(),
    height: Length.nullable(),
    quantity: z.number().int().min(1).max(2_500).nullable(),
    weight: Mass.nullable(),
    shape: z.enum(['box', 'cylinder']),
    upright: z.boolean().nullable(),
    stackable: z.boolean().nullable(),
    floorOnly: z.boolean().nullable(),
    maxTopLoad: Mass.nullable(),
    note: multiline(1_000),
    codes: z.array(Code).max(8),
    evidence: z.array(Evidence).max(40),
    suggestions: z.array(z.strictObject({ packageId: line(1, 200), reason: z.enum(['code', 'name']) })).max(5),
    questions: z.array(line(1, 500)).max(10),
  })
  .refine((i) => i.shape !== 'cylinder' || i.width === null || (i.length !== null && i.width.value === i.length.value && i.width.unit === i.length.unit), 'cylinder_width')
  .refine((i) => new Set(i.codes.map((c) => `${c.scheme}\u0000${c.value}`)).size === i.codes.length, 'duplicate_code')
  .refine((i) => new Set(i.suggestions.map((s) => s.packageId)).size === i.suggestions.length, 'duplicate_suggestion')

export const OutsideDraftSchema = z.strictObject({
  format: z.literal('stowra-agent-proposal'),
  schemaVersion: z.literal(1),
  producedAt: z.iso.datetime({ offset: true }).nullable(),
  producer: z.strictObject({ name: line(1, 80), version: line(1, 40).nullable() }),
  source: z.strictObject({
    kind: z.enum(['document', 'text', 'dictation', 'agent']),
    name: line(1, 200).nullable(),
    language: z.enum(LANGUAGE_CODES).nullable(),
    digest: z.string().regex(/^[0-9a-f]{64}$/).nullable(),
  }),
  items: z.array(Item).min(1).max(100),
  notes: z.array(line(1, 500)).max(10),
  shipment: z.strictObject({ totalMass: Mass.nullable() }).nullable(),
})

export type OutsideDraft = z.infer<typeof OutsideDraftSchema>

const centimetres = (length: z.infer<typeof Length> | null) => (length === null ? null : to_thousandths(length.value * LENGTH_UNITS[length.unit]))
const kilograms = (mass: z.infer<typeof Mass> | null) => (mass === null ? null : to_thousandths(mass.value * MASS_UNITS[mass.unit]))

function itemOf(item: OutsideDraft['items'][number], index: number): ImportDraftItem & { statedUnits?: { length: string[]; mass: string[] } } {
  const lengthUnits = [item.length, item.width, item.height].flatMap((l) => (l ? [l.unit] : []))
  const massUnits = [item.weight, item.maxTopLoad].flatMap((m) => (m ? [m.unit] : []))
  const converted = lengthUnits.some((u) => u !== 'cm') || massUnits.some((u) => u !== 'kg')
  const warnings: string[] = []
  if (converted) warnings.push(VALUES_CONVERTED)
  if (item.evidence.some((e) => e.kind === 'quote')) warnings.push(EXTERNAL_SOURCES_UNVERIFIED)
  if (item.upright === null || item.stackable === null || item.floorOnly === null) warnings.push(CHECK_RULES)
  const length = centimetres(item.length)
  return {
    key: `row-${index + 1}`,
    itemId: item.itemId,
    name: item.name,
    length,
    width: item.shape === 'cylinder' ? length : centimetres(item.width),
    height: centimetres(item.height),
    quantity: item.quantity,
    weight: kilograms(item.weight),
    maxTopLoad: kilograms(item.maxTopLoad),
    shape: item.shape,
    upright: item.upright,
    stackable: item.stackable,
    floorOnly: item.floorOnly,
    note: item.note,
    codes: item.codes,
    sources: item.evidence.map((e) => ({ field: e.field, kind: e.kind, page: e.page, quote: e.quote, verified: false })),
    questions: item.questions,
    suggestions: item.suggestions,
    warnings,
    ...(converted ? { statedUnits: { length: [...new Set(lengthUnits)], mass: [...new Set(massUnits)] } } : {}),
  }
}

/** The file's bytes as an import draft, or the reason it is refused. */
export function read_outside_draft(bytes: Uint8Array, fileName: string): { draft: ImportDraft } | { failure: OutsideDraftFailure } {
  if (bytes.byteLength > OUTSIDE_DRAFT_MAX_BYTES) return { failure: { code: 'proposal_too_large' } }
  let value: unknown
  try {
    value = JSON.parse(new TextDecoder().decode(bytes).replace(/^\uFEFF/, ''))
  } catch {
    return { failure: { code: 'proposal_not_json' } }
  }
  const parsed = OutsideDraftSchema.safeParse(value)
  if (!parsed.success) {
    const issues = parsed.error.issues.slice(0, 20).map((issue) => `${issue.path.length ? issue.path.join('.') : '(root)'}: ${issue.code}`)
    return { failure: { code: 'proposal_invalid', issues } }
  }
  const file = parsed.data
  return {
    draft: {
      origin: 'proposal',
      sourceKind: file.source.kind,
      sourceName: fileName.slice(0, 160) || 'Stowra-draft.json',
      summary: '',
      notes: file.notes,
      shipmentMassKg: kilograms(file.shipment?.totalMass ?? null),
      items: file.items.map(itemOf),
    },
  }
}
