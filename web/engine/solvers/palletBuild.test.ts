import { describe, expect, it } from 'vitest'
import { palletRow, project, row } from '../../tests/planner/fixtures'
import { PALLET_PRESETS } from '../core/catalogue'
import type { CargoRow, PalletSpec, Project } from '../core/model'
import { pallet_row_valid } from '../core/pallet'
import { validate_project } from '../core/validate'
import { verify_plan } from '../core/verify'
import { build_pallets, pallet_deck_body, type PalletBuildOptions } from './palletBuild'
import * as T from './palletTexts'
import { solve_plan } from './solvePlan'

const eur = (): PalletSpec => structuredClone(PALLET_PRESETS.find((p) => p.id === 'eur12080')!.spec)
const options = (ids: string[], overrides: Partial<PalletBuildOptions> = {}): PalletBuildOptions => ({ spec: eur(), selectedCargoIds: ids, mixed: false, ...overrides })
let counter = 0
const env = { newId: () => `pallet-${++counter}` }
const build = (p: Project, o: PalletBuildOptions) => build_pallets(p, o, env)
const carton = (id: string, overrides: Partial<CargoRow> = {}) => row(id, { name: `Carton ${id}`, length: 40, width: 30, height: 20, weight: 5, ...overrides })
/** One box the size of the whole EUR load space: one per pallet. */
const full = (id: string, overrides: Partial<CargoRow> = {}) => row(id, { length: 120, width: 80, height: 40, weight: 50, ...overrides })
const sources = (r: CargoRow) => r.pallet!.items.map((i) => `${i.sourceCargoId}:${i.sourceInstance}`).sort()

describe('the pallet deck', () => {
  it('on the EUR preset is 120 × 80 × 135.6 cm with a door of 80 × 135.6 cm and 1,475 kg of payload', () => {
    const body = pallet_deck_body(eur())
    expect(body).toMatchObject({ name: 'Pallet deck', length: 120, width: 80, doorWidth: 80, payload: 1475, count: 1, gap: 0 })
    expect(body.height).toBeCloseTo(135.6, 9)
    expect(body.doorHeight).toBeCloseTo(135.6, 9)
  })

  it.each([
    { name: 'a box of exactly the deck space and payload fits', box: { height: 135.6, weight: 1475 }, placed: true },
    { name: 'a box a millimetre taller does not', box: { height: 135.7, weight: 10 }, placed: false },
    { name: 'a box over the payload does not', box: { height: 50, weight: 1476 }, placed: false },
  ])('$name', ({ box, placed }) => {
    const p = project([full('big', box)])
    const result = build(p, options(['big']))
    expect(result.pallets.length).toBe(placed ? 1 : 0)
    expect(result.unplaced.length).toBe(placed ? 0 : 1)
  })
})

describe('build_pallets', () => {
  it('turns boxes into valid pallet rows that calculate into a verified plan', () => {
    const p = project([carton('a', { quantity: 30 }), row('keep', { quantity: 2 })])
    const result = build(p, options(['a']))
    expect(result.unplaced).toEqual([])
    expect(result.sourceUnits).toBe(30)
    expect(result.sourceProject).toBe(JSON.stringify(p))
    expect(result.cargo.map((r) => r.id)).toEqual(['keep', ...result.pallets.map((r) => r.id)])
    expect(result.pallets.flatMap(sources)).toHaveLength(30)
    for (const pallet of result.pallets) {
      expect(pallet_row_valid(pallet)).toBe(true)
      expect(pallet).toMatchObject({ quantity: 1, floorOnly: true, stackable: false, maxTopLoad: 0, upright: true, rotation: 'horizontal', unloadOrder: 0 })
      // Bottom layer first: steps follow z, then x, then y.
      const placements = [...pallet.pallet!.items].map((i) => i.placement).sort((u, v) => u.step - v.step)
      for (let k = 1; k < placements.length; k++) {
        const [u, v] = [placements[k - 1]!, placements[k]!]
        expect(u.z < v.z || (u.z === v.z && (u.x < v.x || (u.x === v.x && u.y <= v.y)))).toBe(true)
      }
    }
    expect(result.pallets.map((r) => r.name)).toEqual(result.pallets.map((_, i) => `Паллета ${i + 1}`))
    const next = { ...p, cargo: result.cargo }
    expect(validate_project(next)).toEqual([])
    expect(verify_plan(next, solve_plan(next))).toBe(true)
  })

  it('names pallets in the language it is given', () => {
    const result = build_pallets(project([carton('a')]), options(['a']), { palletName: (n) => `Pallet ${n}` })
    expect(result.pallets[0]!.name).toBe('Pallet 1')
  })

  it.each([
    { name: 'existing pallets 2, 4 and 5 leave 1, then 3, then 6', existing: [2, 4, 5], want: [1, 3, 6] },
    { name: 'existing pallets 1 and 3 leave 2, 4 and 5', existing: [1, 3], want: [2, 4, 5] },
  ])('$name', ({ existing, want }) => {
    const pallets = existing.map((n) => palletRow(`p${n}`, 2, n))
    const result = build(project([...pallets, full('x', { quantity: 3, stackable: false })]), options(['x']))
    expect(result.pallets.map((r) => r.pallet!.number)).toEqual(want)
  })

  it('leaves the cargo unchanged when a box taller than the deck allows fits no pallet', () => {
    const p = project([carton('a', { quantity: 4 }), carton('tall', { height: 136 })])
    const result = build(p, options(['a', 'tall']))
    expect(result.unplaced).toEqual([{ cargoId: 'tall', instance: 1, reason: T.PALLET_MISFIT }])
    expect(result.pallets).toHaveLength(1)
    expect(result.cargo).toEqual(p.cargo)
  })

  it('stacks floor-only rows first, then heavier, then unknown mass last', () => {
    const p = project([full('light', { weight: 10, quantity: 2 }), full('heavy', { weight: 50, quantity: 2 }), full('floor', { weight: 5, floorOnly: true }), full('unknown', { weight: null })])
    const result = build(p, options(['light', 'heavy', 'floor', 'unknown'], { mixed: true }))
    expect(result.pallets.map(sources)).toEqual([
      ['floor:1', 'heavy:1', 'heavy:2'],
      ['light:1', 'light:2', 'unknown:1'],
    ])
    const [, second] = result.pallets
    expect(second!.weight).toBeNull()
    expect(second!.pallet!).toMatchObject({ weight: null, massCenter: null })
    expect(second!.massCenter).toBeUndefined()
    expect(result.warnings).toEqual([T.PALLET_WARNING_UNKNOWN_WEIGHT, T.PALLET_WARNING_FLOOR_ONLY, T.PALLET_WARNING_CHECK_SEPARATELY])
  })

  it.each([
    { name: 'unload orders 0 and unset share pallets when mixed', rows: [carton('a', { unloadOrder: 0 }), carton('b')], mixed: true, want: [['a:1', 'b:1']] },
    { name: 'unload orders 1 and 2 never do', rows: [carton('a', { unloadOrder: 1 }), carton('b', { unloadOrder: 2 })], mixed: true, want: [['a:1'], ['b:1']] },
    { name: 'without mixing each row has its own pallets', rows: [carton('a'), carton('b')], mixed: false, want: [['a:1'], ['b:1']] },
  ])('$name', ({ rows, mixed, want }) => {
    const result = build(project(rows), options(rows.map((r) => r.id), { mixed }))
    expect(result.pallets.map(sources)).toEqual(want)
    for (const pallet of result.pallets) expect(pallet.unloadOrder).toBe(pallet.pallet!.items[0]!.cargo.unloadOrder ?? 0)
  })

  it('keeps every member of the source row a box copy may carry, and only those', () => {
    const source = carton('a', { maxTopLoad: null, unloadOrder: 3, rotation: 'horizontal', massCenter: { x: 10, y: 15, z: 5 }, bearingArea: 600, note: 'fragile' })
    const result = build(project([source]), options(['a']))
    const { quantity: _q, ...rest } = source
    expect(result.pallets[0]!.pallet!.items[0]!.cargo).toEqual({ ...rest, quantity: 1 })
  })

  const refusals: { name: string; project: Project; options: PalletBuildOptions; message: string }[] = [
    { name: 'an invalid project', project: project([carton('a', { name: '' })]), options: options(['a']), message: 'Укажите название каждого груза' },
    { name: 'a deck without room above it', project: project([carton('a')]), options: options(['a'], { spec: { ...eur(), maxHeight: 10 } }), message: T.PALLET_SPEC_INVALID },
    { name: 'an unknown member in the spec', project: project([carton('a')]), options: options(['a'], { spec: { ...eur(), colour: 1 } as PalletSpec }), message: T.PALLET_SPEC_INVALID },
    ...(['metric120100', 'us4840'] as const).map((id) => ({
      name: `the ${id} preset without a tare`,
      project: project([carton('a')]),
      options: options(['a'], { spec: structuredClone(PALLET_PRESETS.find((p) => p.id === id)!.spec) }),
      message: T.PALLET_TARE_REQUIRED,
    })),
    { name: 'a tare at the gross limit', project: project([carton('a')]), options: options(['a'], { spec: { ...eur(), tareWeight: 1500 } }), message: T.PALLET_GROSS_ABOVE_TARE },
    { name: 'no selection', project: project([carton('a')]), options: options([]), message: T.PALLET_SELECT_CARGO },
    { name: 'a repeated id', project: project([carton('a')]), options: options(['a', 'a']), message: T.PALLET_SELECT_CARGO },
    { name: 'an unknown id', project: project([carton('a')]), options: options(['b']), message: T.PALLET_SELECT_CARGO },
    { name: 'a cylinder', project: project([row('c', { shape: 'cylinder', width: 100 })]), options: options(['c']), message: T.PALLET_SELECT_BOXES },
    { name: 'a pallet row', project: project([palletRow('p')]), options: options(['p']), message: T.PALLET_SELECT_BOXES },
    {
      name: 'a pinned row',
      project: project([carton('a')], { fixedPlacements: [{ unitId: 'a:1', cargoId: 'a', instance: 1, container: 0, x: 0, y: 0, z: 0, length: 40, width: 30, height: 20, step: 1 }] }),
      options: options(['a']),
      message: T.PALLET_UNPIN_FIRST,
    },
  ]
  it.each(refusals)('refuses $name', ({ project: p, options: o, message }) => {
    expect(() => build(p, o)).toThrow(message)
  })
})
