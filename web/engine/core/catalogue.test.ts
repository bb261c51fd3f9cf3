import { describe, expect, it } from 'vitest'
import {
  BODY_LIST,
  bodyReferenceStatus,
  catalogue_entries,
  catalogue_keys,
  catalogue_summary,
  CUSTOM_BODY_NAME,
  CUSTOM_PARAMETERS,
  display_name,
  find_preset,
  findSource,
  is_sea_container,
  MODIFIED_PARAMETERS,
  PALLET_PRESETS,
  search_catalogue,
  SPECIFICATION_EXAMPLE,
  TYPICAL_REFERENCE,
} from './catalogue'

const keys = (entries: { equipment: { preset: string } }[]) => entries.map((e) => e.equipment.preset)

describe('catalogue', () => {
  it('holds the 15 entries in order and 16 bodies with custom sixth', () => {
    expect(catalogue_keys()).toEqual(['40dc', '40hc', '20dc', 'truck', 'van', '20hc', '45hc', '20rf', '40hcrf', '45pwrf', 'mega', 'curtain', 'rigid75', 'rigid12', 'rigid18'])
    expect(BODY_LIST.map((b) => b.preset)).toEqual(['40dc', '40hc', '20dc', 'truck', 'van', 'custom', ...catalogue_keys().slice(5)])
    expect(find_preset('custom')).toBeUndefined()
  })

  it('keeps the published figures', () => {
    expect(find_preset('40dc')!.equipment).toEqual({ preset: '40dc', name: '40′ Dry Container', length: 1203, width: 235, height: 239, doorWidth: 234, doorHeight: 228, payload: 28600, count: 2, gap: 0 })
    expect(find_preset('45pwrf')!.equipment).toMatchObject({ length: 1328, width: 244, height: 248.2, doorWidth: 244, doorHeight: 256.7, payload: 27820, count: 1 })
    expect(find_preset('rigid18')).toMatchObject({ category: 'road', status: 'typical', equipment: { payload: 8000 } })
    expect(find_preset('truck')).toMatchObject({ category: 'road', status: 'typical', sourceIds: [] })
    expect(find_preset('20hc')!.equipment.height).toBe(269.8)
  })

  it('names existing sources for every further entry, shared by the four line entries', () => {
    for (const e of catalogue_entries().slice(5)) for (const id of e.sourceIds) expect(findSource(id)?.checkedOn).toBe('2026-10-31')
    const shared = catalogue_entries().filter((e) => e.sourceIds.includes('line-data-sheets'))
    expect(keys([...shared])).toEqual(['45hc', '20rf', '40hcrf', '45pwrf'])
  })

  it.each([
    { query: '20 hc', category: 'all' as const, want: ['20hc'] },
    { query: 'high cube', category: 'all' as const, want: ['40hc', '20hc', '45hc', '40hcrf'] },
    { query: 'High  Cube', category: 'road' as const, want: [] },
    { query: "40' dry", category: 'all' as const, want: ['40dc'] },
    { query: '40′', category: 'sea' as const, want: ['40dc', '40hc', '40hcrf'] },
    { query: '', category: 'road' as const, want: ['truck', 'van', 'mega', 'curtain', 'rigid75', 'rigid12', 'rigid18'] },
  ])('search "$query" in $category', ({ query, category, want }) => {
    expect(keys(search_catalogue(query, category))).toEqual(want)
  })

  it('searches the extra text the screen passes', () => {
    expect(keys(search_catalogue('fourgon', 'all', (e) => (e.equipment.preset === 'van' ? 'Fourgon 3,5 t' : '')))).toEqual(['van'])
    expect(keys(search_catalogue('Éuro', 'all', (e) => (e.equipment.preset === 'truck' ? 'Euro trailer' : '')))).toEqual(['truck'])
  })

  it('counts only catalogue sea entries as sea containers', () => {
    expect(is_sea_container({ preset: '20rf' })).toBe(true)
    expect(is_sea_container({ preset: 'mega' })).toBe(false)
    expect(is_sea_container({ preset: 'custom' })).toBe(false)
  })

  it('describes where a body comes from', () => {
    expect(bodyReferenceStatus(structuredClone(find_preset('20hc')!.equipment)).label).toBe(SPECIFICATION_EXAMPLE)
    expect(bodyReferenceStatus(structuredClone(find_preset('40dc')!.equipment)).label).toBe(TYPICAL_REFERENCE)
    expect(bodyReferenceStatus({ ...find_preset('40dc')!.equipment, count: 1, gap: 3 }).label).toBe(TYPICAL_REFERENCE)
    expect(bodyReferenceStatus({ ...find_preset('40dc')!.equipment, payload: 20000 }).label).toBe(MODIFIED_PARAMETERS)
    expect(bodyReferenceStatus(BODY_LIST[5]!).label).toBe(CUSTOM_PARAMETERS)
  })

  it('summarises the catalogue for the assistant', () => {
    expect(catalogue_summary()[3]).toEqual({ id: 'truck', name: 'Еврофура 13,6 м', lengthCm: 1360, widthCm: 245, heightCm: 270, doorWidthCm: 245, doorHeightCm: 265, payloadKg: 24000 })
  })

  it('lists the pallet types', () => {
    expect(PALLET_PRESETS.map((p) => [p.id, p.spec.length, p.spec.width, p.spec.deckHeight, p.spec.tareWeight, p.spec.maxHeight])).toEqual([
      ['eur12080', 120, 80, 14.4, 25, 150],
      ['metric120100', 120, 100, 15, null, 150],
      ['us4840', 121.92, 101.6, 15, null, 150],
    ])
  })
})

describe('display_name', () => {
  it.each([
    { name: 'a catalogue body under its catalogue name', body: { preset: 'truck', name: 'Еврофура 13,6 м' }, want: '«Еврофура 13,6 м»' },
    { name: 'the custom body', body: { preset: 'custom', name: CUSTOM_BODY_NAME }, want: `«${CUSTOM_BODY_NAME}»` },
    { name: 'a renamed catalogue body', body: { preset: 'truck', name: 'My trailer' }, want: 'My trailer' },
  ])('$name', ({ body, want }) => expect(display_name(body, (t) => `«${t}»`)).toBe(want))
})
