import { describe, expect, it } from 'vitest'
import * as T from './analysisTexts'
import { CTU_2014_PROFILE, default_balance_profile, type BalanceLimits, type ContainerBalanceProfile } from './balanceProfile'
import { find_preset } from './catalogue'
import { container_balance, type BalanceReport } from './containerBalance'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import * as M from './messages'
import type { CargoRow, Equipment, Plan } from './model'

const SEA_40DC: Equipment = { ...find_preset('40dc')!.equipment, count: 1 }
const LIMITS: BalanceLimits = { longitudinalOffsetPercent: 5, transverseOffsetPercent: 10, verticalCenterPercent: 50, halfMassPercent: 60 }
const custom = (limits: Partial<BalanceLimits> = {}, reference = 'Operator sheet 7'): ContainerBalanceProfile => ({
  ...(default_balance_profile('custom') as Extract<ContainerBalanceProfile, { profile: 'custom' }>),
  reference,
  limits: { ...LIMITS, ...limits },
})

/** Units of 100 × 50 × 40 cm, each on the floor at the given x (and y), in a 1000 cm body unless given. */
function loaded(units: { x: number; y?: number; kg: number | null }[], equipment: Partial<Equipment> = {}, unplaced = 0) {
  const rows: CargoRow[] = units.map((u, i) => row(`u${i}`, { weight: u.kg }))
  if (unplaced > 0) rows.push(row('left', { quantity: unplaced }))
  const p = project(rows, { equipment: body({ length: 1000, width: 200, height: 200, doorWidth: 200, doorHeight: 200, payload: 20000, ...equipment }) })
  const placements = units.map((u, i) => at(rows[i]!, 1, u.x, u.y ?? 0, 0, i + 1))
  const missing = Array.from({ length: unplaced }, (_, i) => ({ cargoId: 'left', instance: i + 1, reason: 'Не поместилось' }))
  return { p, plan: planOf(p, placements, missing) }
}

const statuses = (r: BalanceReport) => r.rows.map((row) => row.status)

describe('container_balance: halves', () => {
  // 300 kg in the front half, 200 kg in the rear half and 500 kg standing across the middle (x 450 to 550).
  const ACROSS = [
    { x: 0, kg: 300 },
    { x: 900, kg: 200 },
    { x: 450, kg: 500 },
  ]

  it('gives each half a range when a unit crosses the middle', () => {
    const { p, plan } = loaded(ACROSS, { containerBalance: custom() })
    const report = container_balance(p, plan)
    expect(report.halves).toEqual({
      front: { minKg: 300, maxKg: 800, minPercent: 30, maxPercent: 80 },
      rear: { minKg: 200, maxKg: 700, minPercent: 20, maxPercent: 70 },
      crossingMass: 500,
    })
    // Centre x = (300 × 50 + 200 × 950 + 500 × 500) ÷ 1000 = 455, 45.5 % of the length.
    expect(report.cargoCenter).toEqual({ x: 455, y: 25, z: 20 })
    expect(report.offsets!.longitudinal).toBeCloseTo(-4.5, 9)
    expect(report.rows[0]!.value).toBeCloseTo(4.5, 9)
    expect(report.rows[3]).toMatchObject({ key: 'half-mass', value: null })
  })

  it.each([
    { name: 'within when even the larger share with all crossing mass stays within', limit: 80, want: 'within' },
    { name: 'unknown when the larger share may exceed the limit', limit: 79.9, want: 'unknown' },
    { name: 'unknown at the CTU share', limit: 60, want: 'unknown' },
  ])('judges the half-mass range against $limit %: $name', ({ limit, want }) => {
    const { p, plan } = loaded(ACROSS, { containerBalance: custom({ halfMassPercent: limit }) })
    expect(container_balance(p, plan).rows[3]!.status).toBe(want)
  })

  it('reports the share over when even the smaller share exceeds the limit', () => {
    // 700 kg wholly in front, 100 kg across, 200 kg behind: the front holds at least 70 %.
    const { p, plan } = loaded([{ x: 0, kg: 700 }, { x: 450, kg: 100 }, { x: 900, kg: 200 }], { containerBalance: custom({ halfMassPercent: 65 }) })
    const report = container_balance(p, plan)
    expect(report.halves.front).toMatchObject({ minPercent: 70, maxPercent: 80 })
    expect(report.rows[3]).toMatchObject({ value: null, status: 'over' })
  })

  it('counts a unit ending exactly at the middle in the front half and one starting there in the rear', () => {
    const { p, plan } = loaded([{ x: 400, kg: 600 }, { x: 500, kg: 400 }], { containerBalance: custom() })
    const report = container_balance(p, plan)
    expect(report.halves).toEqual({
      front: { minKg: 600, maxKg: 600, minPercent: 60, maxPercent: 60 },
      rear: { minKg: 400, maxKg: 400, minPercent: 40, maxPercent: 40 },
      crossingMass: 0,
    })
    // Exactly at the limit is within it.
    expect(report.rows[3]).toEqual({ key: 'half-mass', value: 60, limit: 60, status: 'within' })
  })
})

describe('container_balance: the CTU 2014 reference on a 40 ft container', () => {
  const ctu = { containerBalance: default_balance_profile('ctu-2014') }
  // The 40dc is 1203 cm long: a centre 6 % off the middle lies at 0.56 × 1203 = 673.68.
  const SIX_PERCENT_BACK = 673.68 - 50

  it('takes the built-in reference, address and limits', () => {
    const { p, plan } = loaded([{ x: SIX_PERCENT_BACK, kg: 1000 }], { ...SEA_40DC, ...ctu })
    const report = container_balance(p, plan)
    expect(report).toMatchObject({ configured: true, profile: 'ctu-2014', reference: CTU_2014_PROFILE.reference, sourceUrl: CTU_2014_PROFILE.sourceUrl })
    expect(report.rows.map((r) => r.limit)).toEqual([5, null, null, 60])
  })

  it('finds a centre 6 % off the middle over the longitudinal limit, and judges the halves without a crossing unit', () => {
    const { p, plan } = loaded([{ x: SIX_PERCENT_BACK, kg: 1000 }], { ...SEA_40DC, ...ctu })
    const report = container_balance(p, plan)
    expect(report.status).toBe('calculated')
    expect(report.rows[0]!.value).toBeCloseTo(6, 9)
    expect(statuses(report)).toEqual(['over', 'not-set', 'not-set', 'over'])
    expect(report.rows[3]!.value).toBe(100)
  })

  it('leaves the half-mass share open once a unit crosses the middle', () => {
    const { p, plan } = loaded([{ x: SIX_PERCENT_BACK, kg: 1000 }, { x: 560, y: 100, kg: 10 }], { ...SEA_40DC, ...ctu })
    const report = container_balance(p, plan)
    expect(report.halves.crossingMass).toBe(10)
    expect(report.rows[3]).toMatchObject({ value: null, status: 'over' })
  })

  it('is within the reference for a centre near the middle with equal halves', () => {
    // A tonne centred at 1000 and a tonne centred at 250: the centre lies at 625, 1.95 % behind the middle.
    const { p, plan } = loaded([{ x: 950, kg: 1000 }, { x: 200, y: 100, kg: 1000 }], { ...SEA_40DC, ...ctu })
    const report = container_balance(p, plan)
    expect(report.cargoCenter!.x).toBe(625)
    expect(report.rows[0]!.value).toBeCloseTo((100 * 625) / 1203 - 50, 9)
    expect(report.rows[3]!.value).toBe(50)
    expect(statuses(report)).toEqual(['within', 'not-set', 'not-set', 'within'])
  })

  it('refuses the profile on a body that is not a sea container from the catalogue', () => {
    const { p, plan } = loaded([{ x: 0, kg: 100 }], { ...find_preset('truck')!.equipment, count: 1, ...ctu })
    expect(container_balance(p, plan)).toMatchObject({ status: 'invalid', configured: true, reason: M.CTU_PROFILE_SEA_ONLY, profile: null })
  })
})

describe('container_balance: statuses', () => {
  it('computes the figures without a profile and reads every limit as not set', () => {
    const { p, plan } = loaded([{ x: 0, kg: 1000 }])
    const report = container_balance(p, plan)
    expect(report).toMatchObject({ status: 'calculated', reason: null, configured: false, profile: null, reference: null, placed: 1, knownMass: 1000, cargoMass: 1000 })
    expect(report.normalizedCenter).toEqual({ x: 5, y: 12.5, z: 10 })
    expect(report.offsets).toEqual({ longitudinal: -45, transverse: -37.5 })
    expect(report.rows).toEqual([
      { key: 'longitudinal', value: 45, limit: null, status: 'not-set' },
      { key: 'transverse', value: 37.5, limit: null, status: 'not-set' },
      { key: 'vertical', value: 10, limit: null, status: 'not-set' },
      { key: 'half-mass', value: 100, limit: null, status: 'not-set' },
    ])
    expect(report.uniformDensityAssumed).toBe(true)
  })

  it('judges every limited row unknown when the custom reference is blank', () => {
    const { p, plan } = loaded([{ x: 0, kg: 1000 }], { containerBalance: custom({}, '   ') })
    const report = container_balance(p, plan)
    expect(report.reference).toBe('')
    expect(statuses(report)).toEqual(['unknown', 'unknown', 'unknown', 'unknown'])
  })

  it('reports zero-mass cargo as incomplete with the zero-mass reason', () => {
    const { p, plan } = loaded([{ x: 0, kg: 0 }, { x: 900, kg: 0 }], { containerBalance: custom() })
    const report = container_balance(p, plan)
    expect(report).toMatchObject({ status: 'incomplete', reason: T.BALANCE_ZERO_MASS, cargoMass: 0, cargoCenter: null, offsets: null })
    expect(report.halves.front.minPercent).toBeNull()
    expect(statuses(report)).toEqual(['unknown', 'unknown', 'unknown', 'unknown'])
  })

  it('reports an unknown weight as an unconfirmed centre', () => {
    const { p, plan } = loaded([{ x: 0, kg: 700 }, { x: 900, kg: null }], { containerBalance: custom() })
    const report = container_balance(p, plan)
    expect(report).toMatchObject({ status: 'incomplete', reason: T.BALANCE_MASS_UNKNOWN, unknownMass: 1, knownMass: 700, cargoMass: null, cargoCenter: null })
    expect(report.halves.front).toEqual({ minKg: 700, maxKg: 700, minPercent: null, maxPercent: null })
  })

  it('reports every container incomplete with the placed-only reason when units are unplaced elsewhere', () => {
    const { p, plan } = loaded([{ x: 0, kg: 700 }], { containerBalance: custom({ longitudinalOffsetPercent: 50 }) }, 2)
    const report = container_balance(p, plan)
    expect(report).toMatchObject({ status: 'incomplete', reason: T.BALANCE_PLACED_ONLY, unplaced: 2, placed: 1 })
    expect(report.rows[0]!.status).toBe('within')
  })

  it('adds the tare to the gross mass and centre', () => {
    const tare = (tareWeight: number | null, tareCenter: ContainerBalanceProfile['tareCenter']) => ({ containerBalance: { ...custom(), tareWeight, tareCenter } })
    const centre = { x: 500, y: 100, z: 100 }
    const cases = [
      // (1000 × (50, 25, 20) + 3000 × (500, 100, 100)) ÷ 4000
      { equipment: tare(3000, centre), gross: 4000, grossCenter: { x: 387.5, y: 81.25, z: 80 } },
      { equipment: tare(0, { x: null, y: null, z: null }), gross: 1000, grossCenter: { x: 50, y: 25, z: 20 } },
      { equipment: tare(3000, { ...centre, z: null }), gross: 4000, grossCenter: null },
      { equipment: tare(null, centre), gross: null, grossCenter: null },
    ]
    for (const c of cases) {
      const { p, plan } = loaded([{ x: 0, kg: 1000 }], c.equipment)
      expect(container_balance(p, plan)).toMatchObject({ grossMass: c.gross, grossCenter: c.grossCenter })
    }
  })

  it.each([
    { name: 'an unknown container', index: 1, want: { status: 'invalid', reason: T.BALANCE_UNKNOWN_CONTAINER, configured: false } },
    { name: 'no plan', plan: () => undefined, want: { status: 'stale', reason: T.PLAN_NOT_CURRENT, configured: true, profile: 'custom' } },
    { name: 'a stale plan', plan: (plan: Plan) => ({ ...plan, fingerprint: '[]' }), want: { status: 'stale', reason: T.PLAN_NOT_CURRENT } },
    {
      name: 'a plan that fails verification',
      plan: (plan: Plan) => ({ ...plan, placements: plan.placements.map((q) => ({ ...q, x: 0 })) }),
      want: { status: 'invalid', reason: T.BALANCE_LAYOUT_INVALID },
    },
  ])('reports $name', ({ index, plan: change, want }) => {
    const { p, plan } = loaded([{ x: 0, kg: 700 }, { x: 900, kg: 300 }], { containerBalance: custom() })
    const report = container_balance(p, change ? change(plan) : plan, index ?? 0)
    expect(report).toMatchObject({ ...want, cargoCenter: null, knownMass: 0 })
    if (want.status === 'stale') expect(statuses(report)).toEqual(['unknown', 'unknown', 'unknown', 'unknown'])
  })

  it('reports a project that does not validate as invalid input', () => {
    const { p, plan } = loaded([{ x: 0, kg: 700 }], { containerBalance: custom() })
    expect(container_balance({ ...p, strategy: 'fast' as never }, plan)).toMatchObject({ status: 'invalid', reason: T.BALANCE_INVALID_INPUT, configured: true })
  })

  it('reports a container without placed cargo as empty', () => {
    const r = row('a')
    const p = project([r], { equipment: body({ count: 2, containerBalance: custom() }) })
    const plan = planOf(p, [at(r, 1, 0, 0, 0, 1)])
    expect(container_balance(p, plan, 1)).toMatchObject({ status: 'empty', reason: T.BALANCE_NO_CARGO, container: 1, placed: 0 })
  })
})
