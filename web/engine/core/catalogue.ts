// The built-in catalogue of transport bodies and pallet types, carried identically by the page and every worker.

import type { Equipment, PalletSpec } from './model'

export type BodyCategory = 'sea' | 'road'
export type PresetStatus = 'typical' | 'reference'

export interface EquipmentPreset {
  equipment: Equipment
  category: BodyCategory
  status: PresetStatus
  sourceIds: string[]
  /** Source-language text shown beside the body. */
  note: string
}

export interface CatalogueSource {
  id: string
  /** Publisher and document joined by " · ". */
  title: string
  url: string
  checkedOn: string
}

export interface CatalogueSummaryEntry {
  id: string
  name: string
  lengthCm: number
  widthCm: number
  heightCm: number
  doorWidthCm: number
  doorHeightCm: number
  payloadKg: number
}

export const TYPICAL_PROFILE_NOTE =
  'Типовой профиль. Проверьте размеры, дверной проём и грузоподъёмность конкретной транспортной единицы.'
export const CARRIER_FLEET_NOTE = 'Пример из парка перевозчика. Размеры и грузоподъёмность конкретного контейнера могут отличаться.'
export const REEFER_NOTE =
  'Высота ограничена линией загрузки. Температурный режим и каналы циркуляции воздуха требуют отдельной проверки.'
export const TRAILER_NOTE =
  'Размеры и дверной проём соответствуют источнику; грузоподъёмность — осторожный предел для планирования. Проверьте её для фактического автопоезда. Проверяется только загрузка сзади.'
export const EXAMPLE_VEHICLE_NOTE =
  'Пример транспортного средства. Класс обозначает полную массу, а не массу груза. Проверьте размеры вашего фактического кузова.'

/** The body made of the user's own figures: its preset key and the source text of its name. */
export const CUSTOM_PRESET = 'custom'
export const CUSTOM_BODY_NAME = 'Свой транспорт'

export const MODIFIED_PARAMETERS = 'Изменённые параметры'
export const MODIFIED_PARAMETERS_DETAIL = 'Текущие параметры отличаются от пресета. Источник описывает исходный пример.'
export const SPECIFICATION_EXAMPLE = 'Пример спецификации'
export const TYPICAL_REFERENCE = 'Типовой ориентир'
export const CUSTOM_PARAMETERS = 'Собственные параметры'
export const CUSTOM_PARAMETERS_DETAIL =
  'Проверьте внутренние размеры, дверной проём и грузоподъёмность фактической транспортной единицы.'

type BodyFigures = [preset: string, name: string, length: number, width: number, height: number, doorWidth: number, doorHeight: number, payload: number, count: number]

function body([preset, name, length, width, height, doorWidth, doorHeight, payload, count]: BodyFigures): Equipment {
  return { preset, name, length, width, height, doorWidth, doorHeight, payload, count, gap: 0 }
}

// Container names are international designations and stay as written; the others are source texts.
const BASE_BODIES: readonly BodyFigures[] = [
  ['40dc', '40′ Dry Container', 1203, 235, 239, 234, 228, 28600, 2],
  ['40hc', '40′ High Cube', 1203, 235, 269, 234, 258, 28500, 1],
  ['20dc', '20′ Dry Container', 590, 235, 239, 234, 228, 28200, 1],
  ['truck', 'Еврофура 13,6 м', 1360, 245, 270, 245, 265, 24000, 1],
  ['van', 'Фургон 3,5 т', 420, 210, 220, 200, 210, 1000, 1],
  ['custom', 'Ваш транспорт', 600, 240, 240, 240, 240, 10000, 1],
]

type FurtherEntry = [figures: BodyFigures, category: BodyCategory, status: PresetStatus, source: string, note: string]

const FURTHER_ENTRIES: readonly FurtherEntry[] = [
  [['20hc', '20′ High Cube', 589.8, 235.2, 269.8, 234, 258.5, 28165, 1], 'sea', 'reference', 'carrier-20hc', CARRIER_FLEET_NOTE],
  [['45hc', '45′ High Cube', 1355.6, 235.2, 270, 234, 258.5, 25780, 1], 'sea', 'reference', 'line-data-sheets', CARRIER_FLEET_NOTE],
  [['20rf', '20′ рефконтейнер', 545.6, 229.4, 215.8, 229, 226.4, 27470, 1], 'sea', 'reference', 'line-data-sheets', REEFER_NOTE],
  [['40hcrf', '40′ High Cube рефконтейнер', 1158.4, 229.4, 239.4, 228.4, 256.7, 29300, 1], 'sea', 'reference', 'line-data-sheets', REEFER_NOTE],
  [['45pwrf', '45′ Pallet Wide рефконтейнер', 1328, 244, 248.2, 244, 256.7, 27820, 1], 'sea', 'reference', 'line-data-sheets', REEFER_NOTE],
  [['mega', 'Мега-трейлер 13,62 м', 1362, 248, 294, 245, 290, 24000, 1], 'road', 'typical', 'trailer-mega', TRAILER_NOTE],
  [['curtain', 'Шторный полуприцеп 13,62 м', 1362, 248, 270, 245, 267, 24000, 1], 'road', 'typical', 'trailer-curtain', TRAILER_NOTE],
  [['rigid75', 'Грузовик 7,5 т', 570, 220, 230, 180, 210, 2300, 1], 'road', 'reference', 'fleet-rigid-7-5', EXAMPLE_VEHICLE_NOTE],
  [['rigid12', 'Грузовик 12 т', 605, 242, 242, 222, 216, 5000, 1], 'road', 'reference', 'haulier-rigid-12', EXAMPLE_VEHICLE_NOTE],
  [['rigid18', 'Грузовик 18 т · высокий кузов', 785, 245, 284, 234, 270, 8000, 1], 'road', 'typical', 'haulier-rigid-18', EXAMPLE_VEHICLE_NOTE],
]

const CHECKED_ON = '2026-10-31'

export const CATALOGUE_SOURCES: readonly CatalogueSource[] = deepFreeze([
  { id: 'carrier-20hc', title: 'Hapag-Lloyd · 20′ High Cube container', url: 'https://www.hapag-lloyd.com/', checkedOn: CHECKED_ON },
  { id: 'line-data-sheets', title: 'Maersk · Container dimensions', url: 'https://www.maersk.com/', checkedOn: CHECKED_ON },
  { id: 'trailer-mega', title: 'DB Schenker · Mega trailer', url: 'https://www.dbschenker.com/', checkedOn: CHECKED_ON },
  { id: 'trailer-curtain', title: 'DB Schenker · Curtainsider trailer', url: 'https://www.dbschenker.com/', checkedOn: CHECKED_ON },
  { id: 'fleet-rigid-7-5', title: 'DHL Freight · Vehicle fleet', url: 'https://www.dhl.com/', checkedOn: CHECKED_ON },
  { id: 'haulier-rigid-12', title: 'DSV Road · 12-tonne truck data sheet', url: 'https://www.dsv.com/', checkedOn: CHECKED_ON },
  { id: 'haulier-rigid-18', title: 'DSV Road · 18-tonne rigid box truck', url: 'https://www.dsv.com/', checkedOn: CHECKED_ON },
])

/** All 16 bodies a user may choose from: the six base bodies ("custom" included), then the ten further ones. The first is a new project's body. */
export const BODY_LIST: readonly Equipment[] = deepFreeze([...BASE_BODIES.map(body), ...FURTHER_ENTRIES.map(([f]) => body(f))])

const CATALOGUE: readonly EquipmentPreset[] = deepFreeze([
  ...BASE_BODIES.filter(([preset]) => preset !== 'custom').map((figures): EquipmentPreset => ({
    equipment: body(figures),
    category: figures[0] === 'truck' || figures[0] === 'van' ? 'road' : 'sea',
    status: 'typical',
    sourceIds: [],
    note: TYPICAL_PROFILE_NOTE,
  })),
  ...FURTHER_ENTRIES.map(([figures, category, status, source, note]): EquipmentPreset => ({
    equipment: body(figures),
    category,
    status,
    sourceIds: [source],
    note,
  })),
])

/** The 15 catalogue entries in catalogue order. */
export function catalogue_entries(): readonly EquipmentPreset[] {
  return CATALOGUE
}

export function catalogue_keys(): string[] {
  return CATALOGUE.map((e) => e.equipment.preset)
}

export function find_preset(key: unknown): EquipmentPreset | undefined {
  return typeof key === 'string' ? CATALOGUE.find((e) => e.equipment.preset === key) : undefined
}

/** A body of the list by key, "custom" included. */
export function findBody(key: string): Equipment | undefined {
  return BODY_LIST.find((b) => b.preset === key)
}

/**
 * The name shown for a body: a catalogue body under its catalogue name and the custom body are
 * source texts and go through `translate`; any other stored name is shown as it is.
 */
export function display_name(body: Pick<Equipment, 'preset' | 'name'>, translate: (text: string) => string): string {
  const entry = find_preset(body.preset)
  if (entry && entry.equipment.name === body.name) return translate(body.name)
  if (body.preset === CUSTOM_PRESET && body.name === CUSTOM_BODY_NAME) return translate(body.name)
  return body.name
}

export function findSource(id: string): CatalogueSource | undefined {
  return CATALOGUE_SOURCES.find((s) => s.id === id)
}

export function is_sea_container(body: { preset?: unknown } | undefined): boolean {
  return find_preset(body?.preset)?.category === 'sea'
}

const FOLDED_AWAY = /[′'’″".,]/g
const COMBINING_MARK = /\p{M}/gu

/** Compatibility-decomposed, marks removed, lower case, primes, quotes, dots and commas removed. */
export function foldSearchText(text: string): string {
  return text.normalize('NFKD').replace(COMBINING_MARK, '').toLocaleLowerCase().replace(FOLDED_AWAY, '')
}

/** Entries of the category whose key, stored name and extra text contain every word of the query, in catalogue order. */
export function search_catalogue(
  query: string,
  category: 'all' | BodyCategory = 'all',
  extraText?: (entry: EquipmentPreset) => string,
): EquipmentPreset[] {
  const words = foldSearchText(query).trim().split(/\s+/).filter((w) => w.length > 0)
  return CATALOGUE.filter((entry) => {
    if (category !== 'all' && entry.category !== category) return false
    const text = foldSearchText([entry.equipment.preset, entry.equipment.name, extraText?.(entry) ?? ''].join(' '))
    return words.every((w) => text.includes(w))
  })
}

/** The catalogue as handed to the AI assistant. */
export function catalogue_summary(): CatalogueSummaryEntry[] {
  return CATALOGUE.map(({ equipment: e }) => ({
    id: e.preset,
    name: e.name,
    lengthCm: e.length,
    widthCm: e.width,
    heightCm: e.height,
    doorWidthCm: e.doorWidth,
    doorHeightCm: e.doorHeight,
    payloadKg: e.payload,
  }))
}

export interface BodyReferenceStatus {
  /** Source text of the status. */
  label: string
  /** Source text shown beside it, when there is one. */
  detail?: string
}

const COMPARED_FIGURES = ['length', 'width', 'height', 'doorWidth', 'doorHeight', 'payload'] as const

/** How the transport screen describes where a body's figures come from. */
export function bodyReferenceStatus(body: Equipment): BodyReferenceStatus {
  const entry = find_preset(body.preset)
  if (!entry) return { label: CUSTOM_PARAMETERS, detail: CUSTOM_PARAMETERS_DETAIL }
  if (COMPARED_FIGURES.some((k) => body[k] !== entry.equipment[k])) {
    return { label: MODIFIED_PARAMETERS, detail: MODIFIED_PARAMETERS_DETAIL }
  }
  return { label: entry.status === 'reference' ? SPECIFICATION_EXAMPLE : TYPICAL_REFERENCE }
}

export interface PalletPresetEntry {
  id: Exclude<PalletSpec['preset'], 'custom'>
  name: string
  spec: PalletSpec
}

function palletPreset(id: PalletPresetEntry['id'], name: string, length: number, width: number, deckHeight: number, tareWeight: number | null): PalletPresetEntry {
  return { id, name, spec: { preset: id, length, width, deckHeight, maxHeight: 150, tareWeight, maxGrossWeight: 1500, gap: 0 } }
}

export const PALLET_PRESETS: readonly PalletPresetEntry[] = deepFreeze([
  palletPreset('eur12080', 'EUR 120 × 80', 120, 80, 14.4, 25),
  palletPreset('metric120100', '120 × 100', 120, 100, 15, null),
  palletPreset('us4840', 'US 48 × 40', 121.92, 101.6, 15, null),
])

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    Object.values(value).forEach(deepFreeze)
    Object.freeze(value)
  }
  return value
}
