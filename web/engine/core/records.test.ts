import { describe, expect, it } from 'vitest'
import { checkPlanningLimits, PLANNING_LIMITS, ROW_PALETTE } from './limits'
import { shownContainer, type CargoRow, type FleetOptions } from './model'
import {
  container_body,
  document_language,
  merge_fleet_rates,
  new_cargo_row,
  pruneCatalogReferences,
  new_project,
  sample_project,
  secondary_document_language,
  shape_label,
  source_unit_count,
  total_capacity,
  training_project,
  unit_mass,
  unit_volume,
} from './records'
import { isCanonicalUuid } from './textRules'

const NOW = Date.UTC(2026, 0, 2, 3, 4, 5)

describe('planning limits', () => {
  it('holds the shared values', () => {
    expect(PLANNING_LIMITS).toEqual({ maxProjectUnits: 2500, maxCargoRows: 500, maxGeneralSolverUnits: 500, homogeneousMinQuantity: 128 })
  })
  it.each([
    { name: 'not an integer', limits: { ...PLANNING_LIMITS, maxCargoRows: 1.5 } },
    { name: 'solver above project', limits: { ...PLANNING_LIMITS, maxGeneralSolverUnits: 3000 } },
    { name: 'grid above solver', limits: { ...PLANNING_LIMITS, homogeneousMinQuantity: 501 } },
    { name: 'zero', limits: { ...PLANNING_LIMITS, maxProjectUnits: 0 } },
  ])('refuses limits that are $name', ({ limits }) => {
    expect(() => checkPlanningLimits(limits)).toThrow('Неверная конфигурация ограничений планирования')
  })
})

describe('derived figures', () => {
  const box = { shape: 'box' as const, length: 100, width: 50, height: 20 }
  it('computes volumes of boxes and cylinders', () => {
    expect(unit_volume(box)).toBeCloseTo(0.1)
    expect(unit_volume({ shape: 'cylinder', length: 100, width: 100, height: 100 })).toBeCloseTo(Math.PI * 0.25)
  })
  it('counts unknown mass as 0 except a pallet’s known part', () => {
    expect(unit_mass({ weight: 12 })).toBe(12)
    expect(unit_mass({ weight: null })).toBe(0)
    expect(unit_mass({ weight: null, pallet: { knownWeight: 40 } as CargoRow['pallet'] })).toBe(40)
  })
  it('labels shapes and counts source units', () => {
    expect([shape_label({ shape: 'box' }), shape_label({ shape: 'cylinder', cylinderKind: 'roll' }), shape_label({ shape: 'cylinder' })]).toEqual(['Прямоугольный', 'Рулон', 'Бочка'])
    expect(source_unit_count({ quantity: 3 })).toBe(3)
    expect(source_unit_count({ quantity: 2, pallet: { items: [{}, {}, {}] } as unknown as CargoRow['pallet'] })).toBe(6)
  })
  it('uses the containers list when present', () => {
    const p = new_project(NOW)
    p.equipment.count = 2
    expect(total_capacity(p)).toBeCloseTo(2 * 12.03 * 2.35 * 2.39, 6)
    p.containers = [p.equipment, { ...p.equipment, length: 590, count: 1 }]
    expect(container_body(p, 1).length).toBe(590)
    expect(total_capacity(p)).toBeCloseTo(12.03 * 2.35 * 2.39 + 5.9 * 2.35 * 2.39, 6)
  })
  it('clamps the shown container', () => {
    expect(shownContainer({ bin: 7 }, 3)).toBe(2)
    expect(shownContainer({}, 3)).toBe(0)
  })
  it('picks document languages', () => {
    expect(document_language({ documentLanguage: 'de' }, 'en')).toBe('de')
    expect(document_language({}, 'fr')).toBe('fr')
    expect(secondary_document_language({ documentSecondaryLanguage: 'de' }, 'de')).toBeUndefined()
    expect(secondary_document_language({ documentSecondaryLanguage: 'pl' }, 'de')).toBe('pl')
  })
})

describe('merge_fleet_rates', () => {
  const options = (rates: Record<string, number>, currency = 'EUR'): FleetOptions => ({ presetIds: ['40dc'], maxVehicles: 3, objective: 'cost', rates, currency, rateDate: '2026-03-01' })
  it('keeps old rates of other keys in the same currency and date', () => {
    const merged = merge_fleet_rates(options({ a: 1, b: 2, c: 3 }), options({ a: 9 }), ['b'])
    expect(merged.rates).toEqual({ a: 9, c: 3 })
  })
  it('drops old rates of another currency', () => {
    expect(merge_fleet_rates(options({ c: 3 }, 'USD'), options({ a: 9 }), []).rates).toEqual({ a: 9 })
  })
  it('stops at 64 rates and never changes its inputs', () => {
    const many = Object.fromEntries(Array.from({ length: 70 }, (_, i) => [`k${i}`, i]))
    const next = options({ a: 1 })
    const merged = merge_fleet_rates(options(many), next, [])
    expect(Object.keys(merged.rates)).toHaveLength(64)
    expect(next.rates).toEqual({ a: 1 })
  })
})

describe('starting records', () => {
  it('makes a new row in palette colour n', () => {
    const row = new_cargo_row(13)
    expect(isCanonicalUuid(row.id)).toBe(true)
    expect(row).toMatchObject({ name: '', length: 120, width: 80, height: 100, quantity: 1, weight: null, shape: 'box', color: ROW_PALETTE[3], upright: true, stackable: true, floorOnly: false, note: '' })
  })
  it('makes a new project in the 40dc body with count 1, leaving the catalogue at 2', () => {
    const p = new_project(NOW, (t) => `[${t}]`)
    expect(p).toMatchObject({ name: '[Новая загрузка]', updatedAt: '2026-01-02T03:04:05.000Z', cargo: [], strategy: 'compact', equipment: { preset: '40dc', count: 1 } })
    expect(sample_project(NOW).equipment.count).toBe(2)
  })
  it('makes the training project in the van', () => {
    const p = training_project(NOW)
    expect(p.equipment.preset).toBe('van')
    expect(p.cargo[0]).toMatchObject({ name: 'Коробка', length: 60, width: 40, height: 40, quantity: 30, weight: 20 })
  })
  it('makes the sample project with demo ids, all upright', () => {
    const p = sample_project(NOW)
    expect(p.cargo).toHaveLength(22)
    expect(p.cargo.map((r) => r.id)).toEqual(Array.from({ length: 22 }, (_, i) => `demo-${i}`))
    expect(p.cargo.every((r) => r.upright && r.quantity >= 1 && r.quantity <= 30)).toBe(true)
    expect(p.cargo.some((r) => r.shape === 'cylinder')).toBe(true)
  })
})

describe('pruneCatalogReferences', () => {
  const ref = { organizationId: '0f8b1c2e-4a5d-4e6f-8a9b-0c1d2e3f4a5b', entryId: '0f8b1c2e-4a5d-4e6f-8a9b-0c1d2e3f4a5b', version: 1 }
  it('keeps references of rows and pallet sources and drops the rest', () => {
    const p = new_project(NOW)
    p.cargo = [{ ...new_cargo_row(0), id: 'a' }]
    p.catalogReferences = { a: ref, gone: ref }
    expect(pruneCatalogReferences(p).catalogReferences).toEqual({ a: ref })
    p.catalogReferences = { gone: ref }
    expect('catalogReferences' in pruneCatalogReferences(p)).toBe(false)
  })
})
