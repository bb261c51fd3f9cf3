import { describe, expect, it } from 'vitest'
import { default_axle_model, default_tractor_model } from './axleModel'
import { default_balance_profile } from './balanceProfile'
import { at, body, palletRow, project, row } from '../../tests/planner/fixtures'
import * as M from './messages'
import type { Project } from './model'
import { new_securing_case, new_securing_cases } from './securingRecord'
import { validate_project } from './validate'

const ORG = '0f8b1c2e-4a5d-4e6f-8a9b-0c1d2e3f4a5b'

/** A project that uses every optional member validly. */
function valid(): Project {
  const a = row('a', { quantity: 4, unloadOrder: 2, maxTopLoad: 50, massCenter: { x: 50, y: 25, z: 20 }, bearingArea: 4000 })
  const roll = row('r', { shape: 'cylinder', length: 50, width: 50, height: 100, cylinderKind: 'roll', rotation: 'all' })
  const securing = new_securing_cases()
  securing.cases.push(new_securing_case('a:1'))
  return project([a, roll, palletRow()], {
    equipment: body({ preset: '40dc', count: 2, floorPressureLimit: 5000, axles: default_axle_model('rigid', 600), containerBalance: default_balance_profile('ctu-2014') }),
    containers: [body({ preset: '40dc', count: 1 }), body({ count: 1, axles: { ...default_axle_model(), tractor: default_tractor_model() } })],
    strategy: 'balanced',
    distribution: 'weight',
    orderMode: 'list',
    balanceCenter: true,
    floorFirst: true,
    fixedPlacements: [at(a, 1, 0, 0, 0, 1), at(a, 2, 0, 0, 40, 2)],
    clearances: { wall: 0, ceiling: 0, door: 0 },
    loadingMode: 'geometry',
    handlingLift: 5,
    stabilityAcceleration: 0.8,
    planningNotes: ['heavy first'],
    unitSystem: 'imperial',
    documentLanguage: 'de',
    documentSecondaryLanguage: 'zh-CN',
    fleetComparison: { presetIds: ['40dc', 'truck'], maxVehicles: 3, objective: 'cost', rates: { '40dc': 1200.5, truck: 900 }, currency: 'EUR', rateDate: '2026-02-28' },
    securing,
    unitIdentifiers: { version: 1, bindings: [{ unitId: 'a:1', kind: 'sscc', value: '106141411234567897' }] },
    catalogReferences: { a: { organizationId: ORG, entryId: ORG, version: 3 } },
  })
}

type Loose = Record<string, unknown>
const named = (text: string, ...params: (string | number)[]) => M.fill(text, 'Row a', ...params)

describe('validate_project', () => {
  it('accepts a project using every optional member', () => {
    expect(validate_project(valid())).toEqual([])
  })

  it.each([
    { rule: 1, name: 'a missing project', make: () => null, want: [M.INVALID_PROJECT_FORMAT] },
    { rule: 1, name: 'cargo not a list', make: () => ({ ...valid(), cargo: {} }), want: [M.INVALID_PROJECT_FORMAT] },
    { rule: 2, name: 'a broken securing record', make: () => ({ ...valid(), securing: { version: 2 } }), want: [M.INVALID_SECURING_DATA] },
    { rule: 3, name: 'a broken identifier record', make: () => ({ ...valid(), unitIdentifiers: { version: 1, bindings: [{ unitId: 'a:1', kind: 'sscc', value: '00106141411234567897' }] } }), want: [M.INVALID_IDENTIFIER_BINDINGS] },
    { rule: 4, name: '501 rows and a broken securing record', make: () => ({ ...valid(), securing: {}, cargo: Array.from({ length: 501 }, (_, i) => row(`r${i}`)) }), want: ['Проект может содержать не более 500 позиций груза.'] },
    { rule: 5, name: 'a row that is not an object', make: () => ({ ...valid(), securing: {}, cargo: [row('a'), 7] }), want: [M.INVALID_PROJECT_FORMAT] },
    { rule: 6, name: 'more than 2,500 source units', make: () => ({ ...valid(), securing: {}, cargo: [row('a', { quantity: 2500 }), palletRow()] }), want: ['Проект может содержать не более 2500 исходных единиц с учётом содержимого паллет.'] },
    { rule: 7, name: 'a catalogue reference of a bad version', make: () => ({ ...valid(), catalogReferences: { a: { organizationId: ORG, entryId: ORG, version: 0 } } }), want: [M.INVALID_CATALOG_REFERENCE] },
    { rule: 8, name: 'a tractor on a rigid body', make: () => ({ ...valid(), equipment: { ...valid().equipment, axles: { ...default_axle_model('rigid'), tractor: default_tractor_model() } } }), want: [M.TRACTOR_ONLY_SEMITRAILER] },
    { rule: 8, name: 'a rear support ahead of the front', make: () => ({ ...valid(), equipment: { ...valid().equipment, axles: { ...default_axle_model(), rearSupportX: 100 } } }), want: [M.REAR_SUPPORT_BEHIND_FRONT] },
    { rule: 9, name: 'a broken pallet', make: () => { const p = valid(); p.cargo[2] = { ...p.cargo[2]!, height: 50 }; return p }, want: [M.INVALID_PALLET_ASSEMBLY] },
    { rule: 9, name: 'a repeated source unit', make: () => { const p = valid(); p.cargo.push(row('src', { quantity: 1 })); return p }, want: [M.INVALID_PALLET_CONTENTS] },
    { rule: 10, name: 'a rate of three decimals', make: () => ({ ...valid(), fleetComparison: { ...valid().fleetComparison!, rates: { truck: 1.005 } } }), want: [M.INVALID_FLEET_SETTINGS] },
    { rule: 10, name: 'a rates key "__proto__"', make: () => ({ ...valid(), fleetComparison: { ...valid().fleetComparison!, rates: JSON.parse('{"__proto__": 5}') } }), want: [M.INVALID_FLEET_SETTINGS] },
    { rule: 10, name: 'a rate date that is no real day', make: () => ({ ...valid(), fleetComparison: { ...valid().fleetComparison!, rateDate: '2026-02-29' } }), want: [M.INVALID_FLEET_SETTINGS] },
    { rule: 11, name: 'an unknown unit system', make: () => ({ ...valid(), unitSystem: 'nautical' }), want: [M.UNKNOWN_UNIT_SYSTEM] },
    { rule: 12, name: 'an unknown document language', make: () => ({ ...valid(), documentLanguage: 'pt' }), want: [M.UNKNOWN_DOCUMENT_LANGUAGE] },
    { rule: 13, name: 'an unknown second language', make: () => ({ ...valid(), documentSecondaryLanguage: 'zh' }), want: [M.UNKNOWN_SECOND_DOCUMENT_LANGUAGE] },
    { rule: 14, name: 'a blank planning note', make: () => ({ ...valid(), planningNotes: ['  '] }), want: [M.INVALID_PLANNING_NOTES] },
    { rule: 15, name: 'a container list of the wrong length', make: () => ({ ...valid(), containers: [body()] }), want: [M.CONTAINER_LIST_MISMATCH] },
    { rule: 16, name: 'the CTU profile on a truck', make: () => ({ ...valid(), equipment: { ...valid().equipment, preset: 'truck' } }), want: [M.CTU_PROFILE_SEA_ONLY] },
    { rule: 16, name: 'a zero floor pressure limit', make: () => ({ ...valid(), equipment: { ...valid().equipment, floorPressureLimit: 0 } }), want: [M.FLOOR_PRESSURE_POSITIVE] },
    { rule: 16, name: 'a zero door height in a container entry', make: () => { const p = valid(); p.containers![1] = { ...p.containers![1]!, doorHeight: 0 }; return p }, want: [M.VEHICLE_FIGURES_POSITIVE] },
    { rule: 16, name: 'a container entry counting three', make: () => { const p = valid(); p.containers![1] = { ...p.containers![1]!, count: 3 }; return p }, want: [M.TRANSPORT_QUANTITY_RANGE] },
    { rule: 16, name: 'eleven containers', make: () => ({ ...valid(), containers: undefined, equipment: { ...valid().equipment, count: 11 } }), want: [M.TRANSPORT_QUANTITY_RANGE] },
    { rule: 16, name: 'a gap of 51 cm', make: () => ({ ...valid(), equipment: { ...valid().equipment, gap: 51 } }), want: [M.GAP_RANGE] },
    { rule: 17, name: 'two rows of one id, reported once', make: () => { const p = valid(); p.cargo.push(row('a'), row('a')); return p }, want: [M.INVALID_PALLET_CONTENTS, M.CARGO_IDS_UNIQUE] },
    { rule: 17, name: 'a blank name', make: () => { const p = valid(); p.cargo.push(row('b', { name: ' ' })); return p }, want: [M.CARGO_NAME_REQUIRED] },
    { rule: 17, name: 'a zero edge', make: () => rowChange({ height: 0 }), want: [named(M.ROW_DIMENSIONS_POSITIVE), named(M.ROW_MASS_CENTER_OUTSIDE)] },
    { rule: 17, name: 'an unknown shape', make: () => rowChange({ shape: 'sphere' }), want: [named(M.ROW_UNKNOWN_SHAPE), named(M.ROW_BEARING_AREA)] },
    { rule: 17, name: 'a cylinder of another width', make: () => rollChange({ width: 40 }), want: [M.fill(M.ROW_CYLINDER_WIDTH, 'Row r')] },
    { rule: 17, name: 'a quantity of 0', make: () => rowChange({ quantity: 0 }), want: [M.INVALID_PALLET_CONTENTS, named(M.ROW_QUANTITY_RANGE, 2500)] },
    { rule: 17, name: 'a negative weight', make: () => rowChange({ weight: -1 }), want: [named(M.ROW_WEIGHT_NEGATIVE)] },
    { rule: 17, name: 'a placement rule that is no boolean', make: () => rowChange({ stackable: 'yes' }), want: [named(M.ROW_PLACEMENT_RULES)] },
    { rule: 17, name: 'a colour of three digits', make: () => rowChange({ color: '#abc' }), want: [named(M.ROW_INVALID_COLOR)] },
    { rule: 17, name: 'a negative top load', make: () => rowChange({ maxTopLoad: -1 }), want: [named(M.ROW_INVALID_TOP_LOAD)] },
    { rule: 17, name: 'an unknown rotation', make: () => rowChange({ rotation: 'free' }), want: [named(M.ROW_UNKNOWN_ROTATION), named(M.ROW_BEARING_AREA)] },
    { rule: 17, name: 'a centre of gravity outside', make: () => rowChange({ massCenter: { x: 101, y: 0, z: 0 } }), want: [named(M.ROW_MASS_CENTER_OUTSIDE)] },
    { rule: 17, name: 'a bearing area on a bucket turned freely', make: () => rollChange({ cylinderKind: 'bucket', bearingArea: 100 }), want: [M.fill(M.ROW_BEARING_AREA, 'Row r')] },
    { rule: 17, name: 'an unknown cylinder kind', make: () => rollChange({ cylinderKind: 'tube' }), want: [M.fill(M.ROW_UNKNOWN_CYLINDER_KIND, 'Row r')] },
    { rule: 17, name: 'an unload order of 100', make: () => rowChange({ unloadOrder: 100 }), want: [named(M.ROW_UNLOAD_ORDER_RANGE)] },
    { rule: 18, name: 'quantities summing above 2,500', make: () => { const p = valid(); p.cargo.push(row('b', { quantity: 2499.5 })); return p }, want: [M.INVALID_PALLET_CONTENTS, M.fill(M.TOO_MANY_SOURCE_UNITS, 2500), M.fill(M.ROW_QUANTITY_RANGE, 'Row b', 2500), 'Один проект поддерживает не более 2500 единиц груза'] },
    { rule: 19, name: 'an unknown strategy', make: () => ({ ...valid(), strategy: 'dense' }), want: [M.UNKNOWN_STRATEGY] },
    { rule: 20, name: 'an unknown distribution', make: () => ({ ...valid(), distribution: 'area' }), want: [M.UNKNOWN_DISTRIBUTION] },
    { rule: 21, name: 'an unknown order mode', make: () => ({ ...valid(), orderMode: 'random' }), want: [M.UNKNOWN_ORDER_MODE] },
    { rule: 22, name: 'a centre rule that is no boolean', make: () => ({ ...valid(), balanceCenter: 1 }), want: [M.INVALID_BALANCE_CENTER] },
    { rule: 23, name: 'a floor rule that is no boolean', make: () => ({ ...valid(), floorFirst: 'no' }), want: [M.INVALID_FLOOR_FIRST] },
    { rule: 24, name: 'a ceiling clearance of 60', make: () => ({ ...valid(), clearances: { wall: 0, ceiling: 60, door: 0 } }), want: [M.CLEARANCES_RANGE] },
    { rule: 25, name: 'an unknown loading mode', make: () => ({ ...valid(), loadingMode: 'crane' }), want: [M.UNKNOWN_LOADING_MODE] },
    { rule: 26, name: 'a lift of 101 cm', make: () => ({ ...valid(), handlingLift: 101 }), want: [M.HANDLING_LIFT_RANGE] },
    { rule: 27, name: 'an acceleration of 0', make: () => ({ ...valid(), stabilityAcceleration: 0 }), want: [M.STABILITY_ACCELERATION_RANGE] },
    { rule: 28, name: 'a weight balance with an unknown weight', make: () => rowChange({ weight: null }), want: [M.WEIGHTS_REQUIRED] },
    { rule: 29, name: 'pins that are no list', make: () => ({ ...valid(), fixedPlacements: {} }), want: [M.INVALID_FIXED_PLACEMENTS] },
    { rule: 29, name: 'a pin of another unit id', make: () => ({ ...valid(), fixedPlacements: [{ ...valid().fixedPlacements![0]!, unitId: 'a:3' }] }), want: [M.FIXED_PLACEMENTS_MISMATCH] },
    { rule: 29, name: 'a pin in a forbidden turn', make: () => ({ ...valid(), fixedPlacements: [{ ...valid().fixedPlacements![0]!, orientationCode: 'zxy:+++' }] }), want: [M.FIXED_PLACEMENTS_MISMATCH] },
    { rule: 29, name: 'a floating pin', make: () => ({ ...valid(), fixedPlacements: [{ ...valid().fixedPlacements![1]!, z: 41 }] }), want: [M.FIXED_LAYOUT_INVALID] },
    { rule: 29, name: 'pins over the payload', make: () => ({ ...valid(), containers: undefined, equipment: { ...valid().equipment, count: 1, payload: 19 } }), want: [M.FIXED_LAYOUT_INVALID] },
  ])('rule $rule: $name', ({ make, want }) => {
    expect(validate_project(make())).toEqual(want)
  })

  it('checks pins for fit only when everything else is valid', () => {
    const p = { ...valid(), unitSystem: 'x', fixedPlacements: [{ ...valid().fixedPlacements![1]!, z: 41 }] }
    expect(validate_project(p)).toEqual([M.UNKNOWN_UNIT_SYSTEM])
  })

  it('accepts a volume-balanced project with an unknown weight', () => {
    const p = rowChange({ weight: null, maxTopLoad: null }) as Loose
    expect(validate_project({ ...p, balanceCenter: false, distribution: 'volume' })).toEqual([])
  })

  it('reads a roll without rotation as lying and a bucket as standing', () => {
    const p = valid()
    p.cargo[1] = { ...p.cargo[1]!, rotation: undefined }
    delete p.cargo[1]!.rotation
    expect(validate_project(p)).toEqual([])
  })

  it('validates 500 rows without the early stops', () => {
    const p = project(Array.from({ length: 500 }, (_, i) => row(`r${i}`, { quantity: 5 })))
    expect(validate_project(p)).toEqual([])
  })
})

function rowChange(change: Loose): Loose {
  const p = valid() as unknown as Loose & { cargo: Loose[] }
  p.cargo[0] = { ...p.cargo[0], ...change }
  return p
}

function rollChange(change: Loose): Loose {
  const p = valid() as unknown as Loose & { cargo: Loose[] }
  p.cargo[1] = { ...p.cargo[1], ...change }
  return p
}
