// Derived figures of the planner's records and the starting records of rows and projects.

import { BODY_LIST, find_preset } from './catalogue'
import { ROW_PALETTE } from './limits'
import { isLanguageCode, type CargoRow, type CatalogueReference, type Equipment, type FleetOptions, type LanguageCode, type Project } from './model'
import { format_rfc3339_utc } from './rfc3339'

/** Translates a source text at creation; identity keeps the source text. */
export type Translate = (text: string) => string
const keepSource: Translate = (text) => text

export const NEW_PROJECT_NAME = 'Новая загрузка'
export const TRAINING_PROJECT_NAME = 'Учебный пример: 30 коробок в фургоне'
export const TRAINING_ROW_NAME = 'Коробка'
export const TRAINING_ROW_NOTE = 'Учебные данные. Перед загрузкой проверьте характеристики транспорта и упаковки.'
export const VAN_PRESET_MISSING = 'В каталоге транспорта нет пресета фургона.'
export const SAMPLE_PROJECT_NAME = 'Производственное оборудование'
export const SAMPLE_PROJECT_REFERENCE = 'PO-2026-0147'
export const SHAPE_RECTANGULAR = 'Прямоугольный'
export const SHAPE_ROLL = 'Рулон'
export const SHAPE_BUCKET = 'Бочка'

export const MAX_FLEET_RATES = 64

/** A fresh canonical UUID text. */
export function new_id(): string {
  return globalThis.crypto.randomUUID()
}

/** Volume of one unit in m³. */
export function unit_volume(row: Pick<CargoRow, 'shape' | 'length' | 'width' | 'height'>): number {
  if (row.shape === 'cylinder') return (Math.PI * (row.length / 2) ** 2 * row.height) / 1_000_000
  return (row.length * row.width * row.height) / 1_000_000
}

/** Mass of one unit toward payload: an unknown mass counts 0, except a pallet's known part. */
export function unit_mass(row: Pick<CargoRow, 'weight' | 'pallet'>): number {
  if (row.weight !== null && row.weight !== undefined) return row.weight
  return row.pallet ? row.pallet.knownWeight : 0
}

/** Units and rows whose weight is not set. */
export function missing_weights(project: Pick<Project, 'cargo'>): { units: number; rows: number } {
  const rows = project.cargo.filter((r) => r.weight === null)
  return { units: rows.reduce((n, r) => n + r.quantity, 0), rows: rows.length }
}

export function container_body(project: Pick<Project, 'equipment' | 'containers'>, index: number): Equipment {
  return project.containers?.[index] ?? project.equipment
}

export function containerCount(project: Pick<Project, 'equipment'>): number {
  return project.equipment.count
}

/** Sum of the inner volumes of the project's containers, m³. */
export function total_capacity(project: Pick<Project, 'equipment' | 'containers'>): number {
  let total = 0
  for (let i = 0; i < project.equipment.count; i++) {
    const b = container_body(project, i)
    total += (b.length * b.width * b.height) / 1_000_000
  }
  return total
}

/** Source text naming the row's shape. */
export function shape_label(row: Pick<CargoRow, 'shape' | 'cylinderKind'>): string {
  if (row.shape === 'box') return SHAPE_RECTANGULAR
  return row.cylinderKind === 'roll' ? SHAPE_ROLL : SHAPE_BUCKET
}

/**
 * Places of cargo rows as every screen and paper counts them: each unit of a row is one place, a pallet
 * too (its cartons are the pallet's own, counted by `source_unit_count`).
 */
export function place_count(rows: readonly Pick<CargoRow, 'quantity'>[]): number {
  return rows.reduce((sum, row) => sum + (Number.isFinite(row.quantity) ? row.quantity : 0), 0)
}

/** Source units of a row: a pallet row counts its items once per unit. */
export function source_unit_count(row: Pick<CargoRow, 'quantity' | 'pallet'>): number {
  return row.pallet ? row.pallet.items.length * row.quantity : row.quantity
}

/** The next options, keeping the previous rates of other keys when they are in the same currency and of the same date. */
export function merge_fleet_rates(previous: FleetOptions | undefined, next: FleetOptions, excluded: Iterable<string>): FleetOptions {
  const merged: FleetOptions = structuredClone(next)
  if (!previous || previous.currency !== next.currency || previous.rateDate !== next.rateDate) return merged
  const skip = new Set(excluded)
  for (const [key, rate] of Object.entries(previous.rates)) {
    if (Object.keys(merged.rates).length >= MAX_FLEET_RATES) break
    if (skip.has(key) || Object.hasOwn(merged.rates, key)) continue
    merged.rates[key] = rate
  }
  return merged
}

export function document_language(project: Pick<Project, 'documentLanguage'>, uiLanguage: LanguageCode): LanguageCode {
  return isLanguageCode(project.documentLanguage) ? project.documentLanguage : uiLanguage
}

export function secondary_document_language(
  project: Pick<Project, 'documentSecondaryLanguage'>,
  primary: LanguageCode,
): LanguageCode | undefined {
  const code = project.documentSecondaryLanguage
  return isLanguageCode(code) && code !== primary ? code : undefined
}

/** New row number n: an empty box of 120 × 80 × 100 in colour n of the palette. */
export function new_cargo_row(n: number): CargoRow {
  return {
    id: new_id(),
    name: '',
    length: 120,
    width: 80,
    height: 100,
    quantity: 1,
    weight: null,
    shape: 'box',
    color: ROW_PALETTE[((n % ROW_PALETTE.length) + ROW_PALETTE.length) % ROW_PALETTE.length]!,
    upright: true,
    stackable: true,
    floorOnly: false,
    note: '',
  }
}

function bodyCopy(body: Equipment, count: number): Equipment {
  return { ...structuredClone(body), count }
}

function emptyProject(name: string, nowMs: number, equipment: Equipment): Project {
  return {
    id: new_id(),
    name,
    reference: '',
    origin: '',
    destination: '',
    updatedAt: format_rfc3339_utc(nowMs),
    cargo: [],
    equipment,
    strategy: 'compact',
  }
}

/** A new empty project in the first body of the list, one container. */
export function new_project(nowMs: number, translate: Translate = keepSource): Project {
  return emptyProject(translate(NEW_PROJECT_NAME), nowMs, bodyCopy(BODY_LIST[0]!, 1))
}

/** Thirty boxes in the catalogue van. */
export function training_project(nowMs: number, translate: Translate = keepSource): Project {
  const van = find_preset('van')
  if (!van) throw new Error(VAN_PRESET_MISSING)
  const project = emptyProject(translate(TRAINING_PROJECT_NAME), nowMs, bodyCopy(van.equipment, 1))
  project.cargo = [
    {
      ...new_cargo_row(0),
      name: translate(TRAINING_ROW_NAME),
      length: 60,
      width: 40,
      height: 40,
      quantity: 30,
      weight: 20,
      note: translate(TRAINING_ROW_NOTE),
    },
  ]
  return project
}

type SampleRow = [name: string, length: number, width: number, height: number, quantity: number, weight: number, shape: 'box' | 'bucket' | 'roll', stackable: boolean, floorOnly: boolean]

export const SAMPLE_ROWS: readonly SampleRow[] = [
  ['Токарный станок', 320, 120, 160, 1, 2800, 'box', false, true],
  ['Фрезерный станок', 250, 180, 210, 1, 3600, 'box', false, true],
  ['Сверлильный станок', 120, 80, 190, 2, 650, 'box', false, false],
  ['Гидравлический пресс', 180, 140, 220, 1, 4200, 'box', false, true],
  ['Компрессор', 150, 90, 120, 2, 480, 'box', false, false],
  ['Электрошкаф', 80, 60, 200, 4, 180, 'box', false, false],
  ['Распределительный шкаф', 120, 60, 200, 2, 260, 'box', false, false],
  ['Пульт управления', 100, 70, 130, 2, 120, 'box', true, false],
  ['Ящик с инструментом', 80, 60, 60, 10, 45, 'box', true, false],
  ['Ящик с запчастями', 60, 40, 40, 30, 20, 'box', true, false],
  ['Бочка с маслом', 58, 58, 88, 8, 190, 'bucket', false, false],
  ['Бочка с охлаждающей жидкостью', 58, 58, 88, 6, 210, 'bucket', false, false],
  ['Канистра со смазкой', 30, 30, 45, 20, 22, 'bucket', true, false],
  ['Рулон упаковочной плёнки', 50, 50, 150, 12, 70, 'roll', true, false],
  ['Кабель на барабане', 100, 100, 70, 3, 350, 'roll', false, false],
  ['Разборный стеллаж', 200, 60, 30, 6, 95, 'box', true, false],
  ['Полка стеллажа', 120, 50, 10, 24, 12, 'box', true, false],
  ['Контейнер для хранения', 120, 80, 90, 5, 60, 'box', true, false],
  ['Паллетный контейнер', 120, 100, 100, 4, 85, 'box', true, false],
  ['Шкаф для инструмента', 100, 50, 180, 2, 140, 'box', false, false],
  ['Верстак', 200, 80, 90, 3, 110, 'box', true, false],
  ['Запасной двигатель', 110, 70, 80, 2, 520, 'box', false, false],
]

/** The demonstration job: machines, cabinets, media and storage parts in the first catalogue body with its catalogue count. */
export function sample_project(nowMs: number, translate: Translate = keepSource): Project {
  const first = BODY_LIST[0]!
  const project = emptyProject(translate(SAMPLE_PROJECT_NAME), nowMs, bodyCopy(first, find_preset(first.preset)?.equipment.count ?? 1))
  project.reference = SAMPLE_PROJECT_REFERENCE
  project.cargo = SAMPLE_ROWS.map(([name, length, width, height, quantity, weight, shape, stackable, floorOnly], index) => {
    const row: CargoRow = {
      ...new_cargo_row(index),
      id: `demo-${index}`,
      name: translate(name),
      length,
      width,
      height,
      quantity,
      weight,
      shape: shape === 'box' ? 'box' : 'cylinder',
      upright: true,
      stackable,
      floorOnly,
    }
    if (shape !== 'box') row.cylinderKind = shape
    return row
  })
  return project
}

/**
 * The project with catalogue references kept only for its rows and the source rows of its pallets, and the
 * map removed when nothing is left; applied before a project is committed.
 */
export function pruneCatalogReferences(project: Project): Project {
  const references = project.catalogReferences
  if (references === undefined) return project
  const ids = new Set<string>()
  for (const row of project.cargo) {
    ids.add(row.id)
    for (const item of row.pallet?.items ?? []) ids.add(item.sourceCargoId)
  }
  const kept = Object.entries(references).filter(([key]) => ids.has(key))
  const { catalogReferences: _dropped, ...rest } = project
  if (kept.length === 0) return rest
  const map: Record<string, CatalogueReference> = {}
  for (const [key, value] of kept) Object.defineProperty(map, key, { value, enumerable: true, writable: true, configurable: true })
  return { ...rest, catalogReferences: map }
}
