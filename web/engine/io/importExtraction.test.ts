import { describe, expect, it } from 'vitest'
import { jpegOf } from '../../tests/support/nodeCanvas'
import { check_extraction, extraction_json_schema, type ImportExtraction } from './importExtraction'
import type { ImportDocument } from './importDocument'

const CLEARED = 'Поле без источника очищено. Заполните его вручную.'
const ZERO = 'Нулевая масса оставлена неизвестной. Проверьте массу единицы.'
const SCANS = 'Цитаты из сканов не проверены автоматически. Сверьте их с изображением.'
const RULES = 'Перед импортом проверьте ориентацию и штабелируемость.'
const BASICS = 'Перед импортом укажите название, размеры и количество.'

const scan = `data:image/jpeg;base64,${Buffer.from(jpegOf(20, 20)).toString('base64')}`
const document: ImportDocument = {
  name: 'list.pdf',
  kind: 'pdf',
  pages: [
    { page: 1, text: 'Crate  A\n120 x 80 x 90 cm, 4 pcs,\t25 kg each, this side up, stackable, floor only' },
    { page: 2, text: '', imageDataUrl: scan },
  ],
}

type Draft = ImportExtraction['drafts'][number]
const quote = (field: Draft['sources'][number]['field'], text: string, page = 1) => ({ field, page, quote: text })
const full: Draft = {
  name: 'Crate A',
  length: 120,
  width: 80,
  height: 90,
  quantity: 4,
  weight: 25,
  shape: 'box',
  upright: true,
  stackable: true,
  floorOnly: true,
  note: '',
  sources: [
    // Two spaces in the document, one in the quote: white space is compared as one space.
    quote('name', 'Crate A'),
    quote('length', '120 x 80 x 90 cm'),
    quote('width', '120 x 80 x 90 cm'),
    quote('height', '120 x 80 x 90 cm'),
    quote('quantity', '4 pcs,'),
    quote('weight', '25  kg each'),
    quote('upright', 'this side up'),
    quote('stackable', 'stackable'),
    quote('floorOnly', 'floor only'),
  ],
}
const only = (draft: Draft, drop: string[]) => ({ ...draft, sources: draft.sources.filter((s) => !drop.includes(s.field)) })
const checkOne = (draft: Draft) => check_extraction({ summary: 'one row', drafts: [draft] }, document).drafts[0]!

describe('check_extraction', () => {
  it('verifies quotations found on a text page and keeps every sourced value', () => {
    const draft = checkOne(full)
    expect(draft).toMatchObject({ id: 'import-0', name: 'Crate A', length: 120, weight: 25, upright: true, warnings: [] })
    expect(draft.sources.every((s) => s.verified)).toBe(true)
  })

  it.each([
    { name: 'a length without a source', draft: only(full, ['length']), want: { length: null }, warnings: [CLEARED, BASICS] },
    { name: 'a name without a source', draft: only(full, ['name']), want: { name: '' }, warnings: [CLEARED, BASICS] },
    { name: 'a weight of 0 with a source', draft: { ...full, weight: 0 }, want: { weight: null }, warnings: [ZERO] },
    { name: 'a weight of 0 without a source', draft: only({ ...full, weight: 0 }, ['weight']), want: { weight: null }, warnings: [CLEARED] },
    { name: 'rules without a source', draft: only(full, ['upright', 'floorOnly']), want: { upright: null, stackable: true, floorOnly: null }, warnings: [RULES] },
    {
      name: 'a quotation from a scanned page',
      draft: { ...full, sources: [...full.sources.filter((s) => s.field !== 'quantity'), quote('quantity', '4 Stück', 2)] },
      want: { quantity: 4 },
      warnings: [SCANS],
    },
    { name: 'nothing sourced at all', draft: { ...full, sources: [] }, want: { name: '', length: null, quantity: null, weight: null, upright: null }, warnings: [CLEARED, CLEARED, CLEARED, CLEARED, CLEARED, CLEARED, RULES, BASICS] },
  ])('$name', ({ draft, want, warnings }) => {
    const checked = checkOne(draft)
    expect(checked).toMatchObject(want)
    expect(checked.warnings).toEqual(warnings)
  })

  it('marks a scan quotation unverified and a text one verified in the same row', () => {
    const draft = checkOne({ ...full, sources: [...full.sources, quote('note', 'handle with care', 2)] })
    expect(draft.sources.map((s) => [s.page, s.verified])).toContainEqual([2, false])
    expect(draft.sources.filter((s) => s.page === 1).every((s) => s.verified)).toBe(true)
  })

  it.each([
    { name: 'a quotation missing from a text page', draft: { ...full, sources: [quote('name', 'Pallet B')] }, error: 'Цитата не найдена в исходном документе. Импорт не применён.' },
    { name: 'a source on a page that does not exist', draft: { ...full, sources: [quote('name', 'Crate A', 3)] }, error: 'Источник ссылается на несуществующую страницу. Импорт не применён.' },
    { name: 'a reply outside the schema', draft: { ...full, quantity: 0 }, error: 'Модель вернула неверный формат импорта. Груз не изменён.' },
    { name: 'a reply with an extra member', draft: { ...full, url: 'https://x' }, error: 'Модель вернула неверный формат импорта. Груз не изменён.' },
  ])('refuses the whole import for $name', ({ draft, error }) => {
    expect(() => check_extraction({ summary: '', drafts: [draft] }, document)).toThrow(error)
  })

  it('gives the provider a strict schema without its $schema member', () => {
    const schema = extraction_json_schema()
    expect(schema.$schema).toBeUndefined()
    expect(schema).toMatchObject({ type: 'object', additionalProperties: false, required: ['summary', 'drafts'] })
  })
})

describe('to_import_draft', () => {
  it('hands the checked rows to the review: sizes to thousandths, a cylinder as wide as long, quotations with their marks', async () => {
    const { to_import_draft } = await import('./importDraft')
    const extraction = check_extraction(
      { summary: 's', drafts: [{ ...full, shape: 'cylinder', length: 33.33333, width: 10, weight: 1.23456 }] },
      document,
    )
    const draft = to_import_draft(extraction, 'document', 'list.pdf')
    expect(draft).toMatchObject({ origin: 'document', sourceKind: 'document', sourceName: 'list.pdf', summary: 's', notes: [], shipmentMassKg: null })
    expect(draft.items[0]).toMatchObject({ key: 'import-0', length: 33.333, width: 33.333, weight: 1.235, maxTopLoad: null, codes: [] })
    expect(draft.items[0]!.sources[0]).toEqual({ field: 'name', kind: 'quote', page: 1, quote: 'Crate A', verified: true })
    const typed = to_import_draft(extraction, 'text', 'text')
    expect([typed.sourceName, typed.items[0]!.sources[0]!.kind, typed.items[0]!.sources[0]!.page]).toEqual(['Текст', 'statement', null])
  })
})
