import { describe, expect, it } from 'vitest'
import * as T from './analysisTexts'
import { axle_loads, axle_row_status, type AxleReport } from './axleLoads'
import { default_tractor_model, type AxleModel, type TractorModel } from './axleModel'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import * as M from './messages'
import type { CargoRow, Plan, Project } from './model'

// A semitrailer beam: kingpin at 100, axle group at 1100 (span 1000), 6000 kg empty with its centre at 700.
const MODEL: AxleModel = {
  kind: 'semitrailer',
  frontSupportX: 100,
  rearSupportX: 1100,
  tareWeight: 6000,
  tareCenterX: 700,
  frontLimit: 12000,
  rearLimit: 18000,
  grossLimit: 36000,
}
const TRAILER = body({ length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 265, payload: 24000 })

/** Units of 100 × 50 × 40 cm side by side across the width, each given by its centre x and mass. */
function loaded(units: { centreX: number; kg: number | null }[], model: Partial<AxleModel> = {}, unplaced = 0) {
  const rows: CargoRow[] = units.map((u, i) => row(`u${i}`, { weight: u.kg }))
  if (unplaced > 0) rows.push(row('left', { quantity: unplaced }))
  const p = project(rows, { equipment: { ...TRAILER, axles: { ...MODEL, ...model } } })
  const placements = units.map((u, i) => at(rows[i]!, 1, u.centreX - 50, i * 50, 0, i + 1))
  const missing = Array.from({ length: unplaced }, (_, i) => ({ cargoId: 'left', instance: i + 1, reason: 'Не поместилось' }))
  return { p, plan: planOf(p, placements, missing) }
}

const loads = (r: AxleReport) => Object.fromEntries(r.rows.map((row) => [row.key, row.loadKg]))
const BASE = [T.AXLE_ESTIMATE_WARNING, T.AXLE_GROUP_WARNING, T.AXLE_DYNAMICS_WARNING]

describe('axle_row_status', () => {
  it.each([
    { name: 'no load', load: null, limit: 1000, want: 'unknown' },
    { name: 'lift-off beyond the tolerance', load: -0.002, limit: 1000, want: 'uplift' },
    { name: 'lift-off without a limit', load: -5, limit: null, want: 'uplift' },
    { name: 'a slightly negative load within the tolerance', load: -0.0005, limit: 1000, want: 'ok' },
    { name: 'a load without a limit', load: 500, limit: null, want: 'unknown' },
    { name: 'exactly 95 % of the limit', load: 950, limit: 1000, want: 'near' },
    { name: 'just below 95 %', load: 949.99, limit: 1000, want: 'ok' },
    { name: 'exactly the limit', load: 1000, limit: 1000, want: 'near' },
    { name: '0.0005 kg above the limit', load: 1000.0005, limit: 1000, want: 'near' },
    { name: '0.002 kg above the limit', load: 1000.002, limit: 1000, want: 'over' },
  ] as const)('$name is $want', ({ load, limit, want }) => expect(axle_row_status(load, limit)).toBe(want))
})

describe('axle_loads: beam reactions', () => {
  it.each([
    // Tare moment about the kingpin 6000 × 600 = 3,600,000 kg·cm; rear = moment ÷ 1000; front = gross − rear.
    { name: 'the empty trailer', units: [], want: { front: 2400, rear: 3600, 'body-gross': 6000 } },
    { name: 'a tonne over the axle group loads only the group', units: [{ centreX: 1100, kg: 1000 }], want: { front: 2400, rear: 4600, 'body-gross': 7000 } },
    { name: 'a tonne over the kingpin loads only the kingpin', units: [{ centreX: 100, kg: 1000 }], want: { front: 3400, rear: 3600, 'body-gross': 7000 } },
    { name: 'a tonne midway splits evenly', units: [{ centreX: 600, kg: 1000 }], want: { front: 2900, rear: 4100, 'body-gross': 7000 } },
    {
      name: 'two units add their moments',
      units: [{ centreX: 350, kg: 2000 }, { centreX: 850, kg: 500 }],
      // 3.6M + 2000 × 250 + 500 × 750 = 4,475,000
      want: { front: 4025, rear: 4475, 'body-gross': 8500 },
    },
  ])('$name', ({ units, want }) => {
    const { p, plan } = loaded(units)
    const report = axle_loads(p, plan)
    expect(report).toMatchObject({ container: 0, kind: 'semitrailer', status: 'calculated', reason: null, grossMass: want['body-gross'] })
    expect(report.cargoMass).toBe(want['body-gross'] - 6000)
    expect(loads(report)).toEqual(want)
    expect(report.rows.map((r) => r.label)).toEqual([T.KINGPIN_LOAD, T.SEMITRAILER_AXLE_GROUP, T.TRAILER_GROSS_MASS])
    expect(report.rows.map((r) => r.reserveKg)).toEqual([12000 - want.front, 18000 - want.rear, 36000 - want['body-gross']])
    expect(report.warnings).toEqual(BASE)
  })

  it('takes the centre of gravity of a unit from its mass centre and orientation', () => {
    // The row's centre lies 10 cm from its own front: placed turned ("yxz:-++"), its own x runs along y, so the
    // container-x offset is width-based: edge along own y (50) minus massCenter.y (20) = 30 from the corner.
    const heavy = row('h', { weight: 1000, massCenter: { x: 10, y: 20, z: 20 } })
    const p = project([heavy], { equipment: { ...TRAILER, axles: MODEL } })
    const plan = planOf(p, [at(heavy, 1, 570, 0, 0, 1, { length: 50, width: 100, orientationCode: 'yxz:-++' })])
    // Centre x = 570 + 30 = 600, the midway case.
    expect(loads(axle_loads(p, plan))).toEqual({ front: 2900, rear: 4100, 'body-gross': 7000 })
  })

  it('reports uplift when body and cargo lie behind the rear support, keeping the reserve as limit − load', () => {
    const { p, plan } = loaded([{ centreX: 1300, kg: 4000 }], { rearSupportX: 700, tareWeight: 1000, tareCenterX: 750 })
    // Moment 1000 × 650 + 4000 × 1200 = 5,450,000 over a span of 600: rear 9083.33, front 5000 − 9083.33.
    const report = axle_loads(p, plan)
    const front = report.rows[0]!
    expect(front.status).toBe('uplift')
    expect(front.loadKg).toBeCloseTo(-4083.333, 3)
    expect(front.reserveKg).toBeCloseTo(12000 + 4083.333, 3)
    expect(report.warnings).toEqual([...BASE, T.AXLE_UPLIFT_WARNING])
  })

  it.each([
    { name: '95 % of the gross limit is near', grossLimit: 7000 / 0.95, want: 'near' },
    { name: 'the gross mass 0.0005 kg above its limit is near', grossLimit: 6999.9995, want: 'near' },
    { name: 'the gross mass 0.002 kg above its limit is over', grossLimit: 6999.998, want: 'over' },
  ])('$name', ({ grossLimit, want }) => {
    const { p, plan } = loaded([{ centreX: 600, kg: 1000 }], { grossLimit })
    const report = axle_loads(p, plan)
    expect(report.rows[2]!.status).toBe(want)
    expect(report.warnings.includes(T.AXLE_OVER_WARNING)).toBe(want === 'over')
  })

  it('lists every warning once, in order: uplift, over, missing limits, unplaced', () => {
    const { p, plan } = loaded([{ centreX: 1300, kg: 4000 }, { centreX: 1300, kg: 4000 }], { rearSupportX: 700, rearLimit: 100, grossLimit: null }, 2)
    const report = axle_loads(p, plan)
    expect(report.rows.map((r) => r.status)).toEqual(['uplift', 'over', 'unknown'])
    expect(report.warnings).toEqual([...BASE, T.AXLE_UPLIFT_WARNING, T.AXLE_OVER_WARNING, T.AXLE_LIMITS_MISSING_WARNING, T.AXLE_UNPLACED_WARNING])
  })

  it('names the rows of a rigid vehicle and a trailer', () => {
    for (const [kind, gross] of [['rigid', T.VEHICLE_GROSS_MASS], ['trailer', T.TRAILER_GROSS_MASS]] as const) {
      const { p, plan } = loaded([], { kind, frontSupportX: 0 })
      expect(axle_loads(p, plan).rows.map((r) => r.label)).toEqual([T.FRONT_AXLE_GROUP, T.REAR_AXLE_GROUP, gross])
    }
  })
})

describe('axle_loads: tractor', () => {
  // k = 304 ÷ 380 = 0.8 of the kingpin load rests on the drive axle.
  const TRACTOR: TractorModel = { ...default_tractor_model(), wheelbase: 380, kingpinFromFrontAxle: 304, frontUnladen: 5000, rearUnladen: 2500, frontLimit: 7100 }

  it('passes the kingpin load to the tractor axles by the lever rule', () => {
    const { p, plan } = loaded([{ centreX: 600, kg: 1000 }], { tractor: TRACTOR })
    const report = axle_loads(p, plan)
    expect(report.status).toBe('calculated')
    expect(report.rows.map((r) => r.key)).toEqual(['front', 'rear', 'body-gross', 'tractor-front', 'tractor-rear', 'tractor-gross', 'combination-gross'])
    const got = loads(report)
    // Kingpin 2900: front 5000 + 2900 × 0.2, drive 2500 + 2900 × 0.8, tractor 7500 + 2900, combination 7500 + 7000.
    expect(got['tractor-front']).toBeCloseTo(5580, 6)
    expect(got['tractor-rear']).toBeCloseTo(4820, 6)
    expect(got['tractor-gross']).toBe(10400)
    expect(got['combination-gross']).toBe(14500)
    expect(report.rows[3]).toMatchObject({ label: T.TRACTOR_FRONT_AXLE, limitKg: 7100, status: 'ok' })
    expect(report.rows.slice(4).map((r) => r.label)).toEqual([T.TRACTOR_DRIVE_AXLE, T.TRACTOR_GROSS_MASS, T.COMBINATION_GROSS_MASS])
  })

  it('keeps the body rows when the wheelbase is missing and reports the tractor incomplete', () => {
    const { p, plan } = loaded([{ centreX: 600, kg: 1000 }], { tractor: { ...TRACTOR, wheelbase: null } })
    const report = axle_loads(p, plan)
    expect(report).toMatchObject({ status: 'incomplete', reason: T.TRACTOR_INPUTS_MISSING, cargoMass: 1000, grossMass: 7000 })
    expect(report.rows.map((r) => r.loadKg)).toEqual([2900, 4100, 7000, null, null, null, null])
    expect(report.rows.slice(3).every((r) => r.status === 'unknown')).toBe(true)
  })
})

describe('axle_loads: reports without loads', () => {
  const fallback = (r: AxleReport) => r.rows.map((row) => [row.key, row.loadKg, row.limitKg, row.status])
  const FALLBACK = [
    ['front', null, 12000, 'unknown'],
    ['rear', null, 18000, 'unknown'],
    ['body-gross', null, 36000, 'unknown'],
  ]

  it('reports a body without a model as not configured', () => {
    const p = project([], { equipment: TRAILER })
    expect(axle_loads(p, planOf(p, []))).toEqual({
      container: 0,
      kind: null,
      status: 'not-configured',
      reason: T.AXLE_NOT_CONFIGURED,
      cargoMass: null,
      grossMass: null,
      rows: [],
      warnings: BASE,
    })
  })

  it.each([1, -1, 0.5, Number.NaN])('refuses the container index %s of a one-container project', (index) => {
    const { p, plan } = loaded([])
    expect(axle_loads(p, plan, index)).toMatchObject({ status: 'invalid', reason: T.AXLE_UNKNOWN_VEHICLE, kind: null, rows: [] })
  })

  it('uses the model of the container, not of the first body', () => {
    const { p: first } = loaded([])
    const p: Project = { ...first, equipment: { ...TRAILER, count: 2 }, containers: [TRAILER, { ...TRAILER, axles: MODEL }] }
    const plan = planOf(p, [])
    expect(axle_loads(p, plan, 0).status).toBe('not-configured')
    expect(axle_loads(p, plan, 1)).toMatchObject({ status: 'calculated', rows: [{ loadKg: 2400 }, { loadKg: 3600 }, { loadKg: 6000 }] })
  })

  it.each([
    { name: 'supports in the wrong order', model: { rearSupportX: 50 }, reason: M.REAR_SUPPORT_BEHIND_FRONT },
    { name: 'a rigid body with tractor parameters', model: { kind: 'rigid' as const, tractor: default_tractor_model() }, reason: M.TRACTOR_ONLY_SEMITRAILER },
    { name: 'a negative tare', model: { tareWeight: -1 }, reason: M.INVALID_AXLE_MODEL },
  ])('refuses a model with $name', ({ model, reason }) => {
    const { p, plan } = loaded([], model)
    expect(axle_loads(p, plan)).toMatchObject({ status: 'invalid', reason, kind: null, rows: [] })
  })

  it('refuses a project that does not validate, with the fallback rows', () => {
    const { p, plan } = loaded([{ centreX: 600, kg: 1000 }])
    const broken = { ...p, cargo: [{ ...p.cargo[0]!, name: ' ' }] }
    const report = axle_loads(broken, plan)
    expect(report).toMatchObject({ status: 'invalid', reason: T.AXLE_INVALID_INPUT, kind: 'semitrailer', cargoMass: null })
    expect(fallback(report)).toEqual(FALLBACK)
  })

  it.each([
    { name: 'no plan', change: (): Plan | undefined => undefined },
    { name: 'a plan of an earlier version of the project', change: (plan: Plan) => ({ ...plan, fingerprint: '[]' }) },
    { name: 'a plan that fails verification', change: (plan: Plan) => ({ ...plan, placements: [{ ...plan.placements[0]!, z: 5 }] }) },
    {
      name: 'a plan whose fingerprint matches only in another member order',
      change: (plan: Plan) => ({ ...plan, fingerprint: JSON.stringify(JSON.parse(plan.fingerprint).map((v: unknown) => (typeof v === 'object' && v && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).reverse()) : v))) }),
    },
  ])('reports $name as incomplete with null loads', ({ change }) => {
    const { p, plan } = loaded([{ centreX: 600, kg: 1000 }])
    const report = axle_loads(p, change(plan))
    expect(report).toMatchObject({ status: 'incomplete', reason: T.PLAN_NOT_CURRENT, cargoMass: null, grossMass: null, warnings: BASE })
    expect(fallback(report)).toEqual(FALLBACK)
  })

  it('reports a plan made stale by an edit as incomplete, whatever the model', () => {
    const { p, plan } = loaded([{ centreX: 600, kg: 1000 }])
    const edited = { ...p, cargo: [{ ...p.cargo[0]!, weight: 1200 }] }
    expect(axle_loads(edited, plan)).toMatchObject({ status: 'incomplete', reason: T.PLAN_NOT_CURRENT })
  })

  it.each([
    { name: 'a placed unit of unknown mass', units: [{ centreX: 600, kg: null }], model: {} },
    { name: 'no empty mass', units: [], model: { tareWeight: null } },
    { name: 'no empty centre of gravity', units: [], model: { tareCenterX: null } },
    { name: 'no kingpin position', units: [], model: { frontSupportX: null } },
    { name: 'no axle group position', units: [], model: { rearSupportX: null } },
  ])('reports $name as incomplete', ({ units, model }) => {
    const { p, plan } = loaded(units, model)
    const report = axle_loads(p, plan)
    expect(report).toMatchObject({ status: 'incomplete', reason: T.AXLE_INPUTS_MISSING, cargoMass: null })
    expect(report.rows.every((r) => r.loadKg === null)).toBe(true)
  })

  it('ignores units of unknown mass in other containers', () => {
    const known = row('k', { weight: 1000 })
    const unknown = row('n', { weight: null })
    const p = project([known, unknown], { equipment: { ...TRAILER, count: 2, axles: MODEL } })
    const plan = planOf(p, [at(known, 1, 550, 0, 0, 1), at(unknown, 1, 0, 0, 0, 1, { container: 1 })])
    expect(loads(axle_loads(p, plan, 0))).toEqual({ front: 2900, rear: 4100, 'body-gross': 7000 })
    expect(axle_loads(p, plan, 1).reason).toBe(T.AXLE_INPUTS_MISSING)
  })
})
