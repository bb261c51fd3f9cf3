import { createHash } from 'node:crypto'
import { describe, expect, it } from 'vitest'
import * as T from './analysisTexts'
import { at, body, palletRow, planOf, project, row } from '../../tests/planner/fixtures'
import { PlannerError } from './messages'
import type { CargoRow, Plan, Project } from './model'
import { bind_case, physical_digest, physical_summary, refresh_securing_epoch, securing_results, sha256Hex, type SecuringResult } from './securing'
import { IRU_2014_PROFILE, new_securing_case, type SecuringCase } from './securingRecord'

const EPOCH = '11111111-2222-4333-8444-555555555555'
const nodeSha256 = (text: string) => createHash('sha256').update(text, 'utf8').digest('hex')

/** The worked example: every input entered and every condition confirmed. */
function completeCase(unitId: string, overrides: Partial<SecuringCase> = {}): SecuringCase {
  const c = new_securing_case(unitId)
  return {
    ...c,
    name: 'Rear lashing',
    profile: 'iru-2014-road-top-over',
    vehicleReference: 'Trailer certificate EN 12642 XL',
    friction: { value: 0.3, source: 'Anti-slip mat sheet' },
    restraint: { lcDaN: 1000, stfDaN: 400, measuredLeftDaN: 450, measuredRightDaN: 420, angleDegrees: 90, labelReference: 'Strap label', measurementReference: 'Tension gauge' },
    anchors: { capacityDaN: 1000, count: 6, reference: 'Body certificate' },
    minimum: { straps: 2, reference: 'Operator rule 4' },
    confirmations: { roadMode: true, rigidBody: true, fullBaseContact: true, packagingAndEdges: true, independentAnchors: true, symmetricPaths: true, forwardToClosedEnd: true },
    ...overrides,
  }
}

/** A tonne box of 120 × 100 × 100 cm on the floor: stable, its centre 50 cm up with levers of 60 and 50 cm. */
function scene(cases: (unitId: string) => SecuringCase[] = (u) => [completeCase(u)], rowOverrides: Partial<CargoRow> = {}) {
  const box = row('box', { length: 120, width: 100, height: 100, weight: 1000, ...rowOverrides })
  const base = project([box])
  const plan = planOf(base, [at(box, 1, 0, 0, 0, 1)])
  const p: Project = { ...base, securing: { version: 1, epoch: EPOCH, cases: cases('box:1') } }
  return { box, p, plan }
}

/** The project with each case bound to the present physical facts. */
async function bound(p: Project, plan: Plan): Promise<Project> {
  const cases = await Promise.all(p.securing!.cases.map(async (c) => ({ ...c, binding: await bind_case(p, plan, c.unitId, p.securing!.epoch) })))
  return { ...p, securing: { ...p.securing!, cases } }
}

async function resultOf(p: Project, plan: Plan): Promise<SecuringResult> {
  const [result] = await securing_results(await bound(p, plan), plan)
  return result!
}

describe('securing_results: the reference calculation', () => {
  it('computes the worked example: 3 straps and 6 anchors', async () => {
    const { p, plan } = scene()
    const r = await resultOf(p, plan)
    expect(r).toMatchObject({
      status: 'reference-calculated',
      reasons: [],
      missing: [],
      container: 0,
      massKg: 1000,
      localCenter: { x: 60, y: 50, z: 50 },
      creditedPretensionDaN: 400,
      perStrapFrictionDaN: 240,
      candidateCount: 3,
      referenceCount: 3,
      requiredAnchorCount: 6,
      sourceReference: IRU_2014_PROFILE.reference,
      sourceUrl: IRU_2014_PROFILE.sourceUrl,
    })
    const [forward, rearward, left, right] = r.directions
    // (0.8 − 0.3) × 1000 × 9.81 × 1.25 ÷ 10 = 613.125 daN ÷ 240 = 2.55 → 3 straps.
    expect(forward).toMatchObject({ key: 'forward', coefficient: 0.8, safetyFactor: 1.25, tippingLeverCm: 60, cgHeightCm: 50, stable: true, slidingStraps: 3 })
    expect(forward!.demandDaN).toBeCloseTo(613.125, 9)
    expect(forward!.rawStraps).toBeCloseTo(2.5546875, 9)
    // (0.5 − 0.3) × 1000 × 9.81 × 1.1 ÷ 10 = 215.82 daN → 1 strap each way.
    for (const d of [rearward!, left!, right!]) {
      expect(d.demandDaN).toBeCloseTo(215.82, 9)
      expect(d.slidingStraps).toBe(1)
    }
    expect([rearward, left, right].map((d) => d!.tippingLeverCm)).toEqual([60, 50, 50])
  })

  it('falls back to the operator minimum when friction alone holds the box', async () => {
    const { p, plan } = scene((u) => [completeCase(u, { friction: { value: 0.8, source: 'Rubber mat' } })])
    const r = await resultOf(p, plan)
    expect(r.directions.map((d) => d.demandDaN)).toEqual([0, 0, 0, 0])
    expect(r).toMatchObject({ status: 'reference-calculated', candidateCount: 2, referenceCount: 2, requiredAnchorCount: 4 })
  })

  it.each([
    { name: 'too few anchor points', anchors: { capacityDaN: 1000, count: 5, reference: 'x' } },
    { name: 'anchor points weaker than LC', anchors: { capacityDaN: 999, count: 6, reference: 'x' } },
  ])('refuses $name for the strap count', async ({ anchors }) => {
    const { p, plan } = scene((u) => [completeCase(u, { anchors })])
    const r = await resultOf(p, plan)
    expect(r).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_ANCHORS], candidateCount: 3, requiredAnchorCount: 6, referenceCount: null })
  })

  it.each([
    { name: 'STF above half of LC', restraint: { stfDaN: 600 }, reasons: [T.SECURING_LC_STF] },
    { name: 'STF below a tenth of LC', restraint: { stfDaN: 99 }, reasons: [T.SECURING_LC_STF] },
    { name: 'a leg without pretension', restraint: { measuredLeftDaN: 0 }, reasons: [T.SECURING_LEGS] },
    { name: 'a leg above half of LC', restraint: { measuredRightDaN: 501 }, reasons: [T.SECURING_LEGS] },
    { name: 'a flat strap', restraint: { angleDegrees: 29 }, reasons: [T.SECURING_ANGLE] },
    { name: 'zero LC', restraint: { lcDaN: 0 }, reasons: [T.SECURING_LC_STF, T.SECURING_LEGS] },
  ])('refuses $name', async ({ restraint, reasons }) => {
    const { p, plan } = scene((u) => {
      const c = completeCase(u)
      return [{ ...c, restraint: { ...c.restraint, ...restraint } }]
    })
    expect(await resultOf(p, plan)).toMatchObject({ status: 'unsupported', reasons, creditedPretensionDaN: null })
  })

  it('refuses zero friction', async () => {
    const { p, plan } = scene((u) => [completeCase(u, { friction: { value: 0, source: 'Steel on steel' } })])
    expect(await resultOf(p, plan)).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_ZERO_FRICTION] })
  })

  it('accepts STF and legs of exactly 10 % and 50 % of LC and an angle of 30°', async () => {
    const { p, plan } = scene((u) => {
      const c = completeCase(u)
      return [{ ...c, restraint: { ...c.restraint, stfDaN: 100, measuredLeftDaN: 500, measuredRightDaN: 500, angleDegrees: 30 } }]
    })
    // T = 100, F = 2 × 0.3 × sin 30° × 100 = 30 daN: forward 613.125 ÷ 30 = 20.4 → 21 straps, 42 anchors needed.
    const r = await resultOf(p, plan)
    expect(r.perStrapFrictionDaN).toBeCloseTo(30, 9)
    expect(r).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_ANCHORS], candidateCount: 21, requiredAnchorCount: 42 })
  })

  it('refuses a strap count above the module limit', async () => {
    // T = 1 daN: F = 0.6 daN, forward 613.125 ÷ 0.6 → 1022 straps.
    const { p, plan } = scene((u) => {
      const c = completeCase(u)
      return [{ ...c, restraint: { ...c.restraint, lcDaN: 2, stfDaN: 1, measuredLeftDaN: 1, measuredRightDaN: 1 } }]
    })
    expect(await resultOf(p, plan)).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_STRAP_LIMIT], candidateCount: null })
  })

  it('refuses a box that would tip without straps', async () => {
    // 40 × 40 × 200: forward lever 20 against a centre 100 cm up × 0.8.
    const { p, plan } = scene(undefined, { length: 40, width: 40, height: 200 })
    const r = await resultOf(p, plan)
    expect(r).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_TIPPING], localCenter: { x: 20, y: 20, z: 100 } })
    expect(r.directions.map((d) => d.stable)).toEqual([false, false, false, false])
  })
})

describe('securing_results: inputs and scope', () => {
  it('lists the missing inputs of a new case in order', async () => {
    const { p, plan } = scene((u) => [new_securing_case(u)])
    const r = await resultOf(p, plan)
    expect(r.status).toBe('incomplete')
    expect(r.missing).toEqual([
      T.MISSING_PROFILE,
      T.MISSING_VEHICLE_REFERENCE,
      T.MISSING_FRICTION,
      T.MISSING_LC_STF,
      T.MISSING_PRETENSION,
      T.MISSING_ANGLE,
      T.MISSING_ANCHORS,
      T.MISSING_MINIMUM,
      ...Object.values(T.CONFIRMATION_TEXTS),
    ])
    expect(r).toMatchObject({ sourceReference: null, massKg: 1000, candidateCount: null })
  })

  it('counts blank texts as missing and names a unit without a positive mass first', async () => {
    const { p, plan } = scene((u) => [completeCase(u, { vehicleReference: '  ', minimum: { straps: 2, reference: '\n' } })], { weight: 0 })
    const r = await resultOf(p, plan)
    expect(r).toMatchObject({ status: 'incomplete', missing: [T.MISSING_UNIT_MASS, T.MISSING_VEHICLE_REFERENCE, T.MISSING_MINIMUM] })
  })

  it('lists an unconfirmed condition', async () => {
    const { p, plan } = scene((u) => {
      const c = completeCase(u)
      return [{ ...c, confirmations: { ...c.confirmations, symmetricPaths: false } }]
    })
    expect(await resultOf(p, plan)).toMatchObject({ status: 'incomplete', missing: [T.CONFIRMATION_TEXTS.symmetricPaths] })
  })

  it('refuses a unit standing on another unit, and the unit under it, even with every input', async () => {
    const box = row('box', { length: 120, width: 100, height: 100, weight: 1000, quantity: 2 })
    const base = project([box])
    const plan = planOf(base, [at(box, 1, 0, 0, 0, 1), at(box, 2, 0, 0, 100, 2)])
    const p = { ...base, securing: { version: 1 as const, epoch: EPOCH, cases: [completeCase('box:1'), completeCase('box:2')] } }
    const [lower, upper] = await securing_results(await bound(p, plan), plan)
    expect(lower).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_SCOPE_ON_TOP] })
    expect(upper).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_SCOPE_FLOOR] })
  })

  it('ignores a unit beside the box', async () => {
    const box = row('box', { length: 120, width: 100, height: 100, weight: 1000, quantity: 2 })
    const base = project([box])
    const plan = planOf(base, [at(box, 1, 0, 0, 0, 1), at(box, 2, 120, 0, 0, 2)])
    const p = { ...base, securing: { version: 1 as const, epoch: EPOCH, cases: [completeCase('box:1')] } }
    expect((await securing_results(await bound(p, plan), plan))[0]!.status).toBe('reference-calculated')
  })

  it.each([
    { name: 'a cylinder', overrides: { shape: 'cylinder' as const, width: 120 }, reasons: [T.SECURING_SCOPE_BOX] },
    { name: 'a box that may be turned over', overrides: { upright: false }, reasons: [T.SECURING_SCOPE_BOX] },
    { name: 'a bearing area smaller than the base', overrides: { bearingArea: 11999 }, reasons: [T.SECURING_SCOPE_BEARING] },
  ])('refuses $name as outside the model, listing what is missing too', async ({ overrides, reasons }) => {
    const { p, plan } = scene((u) => [completeCase(u, { vehicleReference: '' })], overrides)
    expect(await resultOf(p, plan)).toMatchObject({ status: 'unsupported', reasons, missing: [T.MISSING_VEHICLE_REFERENCE] })
  })

  it('refuses a pallet', async () => {
    const pallet = palletRow()
    const base = project([pallet])
    const plan = planOf(base, [at(pallet, 1, 0, 0, 0, 1)])
    const p = { ...base, securing: { version: 1 as const, epoch: EPOCH, cases: [completeCase('pal:1')] } }
    expect(await resultOf(p, plan)).toMatchObject({ status: 'unsupported', reasons: [T.SECURING_SCOPE_BOX] })
  })
})

describe('securing_results: binding and staleness', () => {
  it('gives no results without a sound record', async () => {
    const { p, plan } = scene()
    expect(await securing_results({ ...p, securing: undefined }, plan)).toEqual([])
    expect(await securing_results({ ...p, securing: { ...p.securing!, epoch: 'not-a-uuid' } }, plan)).toEqual([])
  })

  it('reports every case stale without a current plan', async () => {
    const { p, plan } = scene((u) => [completeCase(u), completeCase(u)])
    const ready = await bound(p, plan)
    for (const stalePlan of [undefined, { ...plan, fingerprint: '[]' }]) {
      const results = await securing_results(ready, stalePlan)
      expect(results.map((r) => [r.status, r.reasons, r.container])).toEqual([
        ['stale', [T.PLAN_NOT_CURRENT], null],
        ['stale', [T.PLAN_NOT_CURRENT], null],
      ])
    }
  })

  it('reports a case unbound, bound under another epoch, or about an unplaced unit as stale', async () => {
    const box = row('box', { length: 120, width: 100, height: 100, weight: 1000, quantity: 2 })
    const base = project([box])
    const plan = planOf(base, [at(box, 1, 0, 0, 0, 1)], [{ cargoId: 'box', instance: 2, reason: 'Не поместилось' }])
    const boundCase = completeCase('box:1', { binding: await bind_case(base, plan, 'box:1', EPOCH) })
    const cases = [
      completeCase('box:1'),
      { ...boundCase, id: '99999999-0000-4000-8000-000000000001', binding: { ...boundCase.binding!, epoch: '99999999-2222-4333-8444-555555555555' } },
      completeCase('box:2'),
      boundCase,
    ]
    const results = await securing_results({ ...base, securing: { version: 1, epoch: EPOCH, cases } }, plan)
    expect(results.map((r) => [r.status, r.reasons, r.container])).toEqual([
      ['stale', [T.SECURING_BIND_AGAIN], 0],
      ['stale', [T.SECURING_BIND_AGAIN], 0],
      ['stale', [T.SECURING_UNIT_NOT_PLACED], null],
      ['reference-calculated', [], 0],
    ])
  })

  it('reports a case stale when the physical facts of its container changed after binding', async () => {
    const { p, plan } = scene()
    const ready = await bound(p, plan)
    const moved = { ...plan, placements: [{ ...plan.placements[0]!, x: 10 }] }
    expect((await securing_results(ready, moved))[0]).toMatchObject({ status: 'stale', reasons: [T.SECURING_PHYSICS_CHANGED], container: 0 })
  })

  it('gives a new epoch to a change of a row dimension, so every case becomes stale', async () => {
    const { p, plan } = scene()
    const ready = await bound(p, plan)
    const taller = { ...ready, cargo: [{ ...ready.cargo[0]!, height: 110 }] }
    const tallerPlan = planOf(taller, [{ ...plan.placements[0]!, height: 110 }])
    const next = refresh_securing_epoch(ready, plan, taller, tallerPlan)
    expect(next.securing!.epoch).not.toBe(EPOCH)
    expect(next.securing!.cases).toEqual(ready.securing!.cases)
    expect((await securing_results(next, tallerPlan))[0]).toMatchObject({ status: 'stale', reasons: [T.SECURING_BIND_AGAIN] })
  })

  it.each([
    { name: 'a changed body', change: (q: Project) => ({ ...q, equipment: { ...q.equipment, doorHeight: 230 } }) },
    { name: 'a placement moved', change: (q: Project) => q, plan: (plan: Plan) => ({ ...plan, placements: [{ ...plan.placements[0]!, y: 1 }] }) },
    { name: 'a plan removed', change: (q: Project) => q, plan: () => undefined },
  ])('gives a new epoch to $name', async ({ change, plan: changePlan }) => {
    const { p, plan } = scene()
    const next = refresh_securing_epoch(p, plan, change(p), changePlan ? changePlan(plan) : plan)
    expect(next.securing!.epoch).not.toBe(EPOCH)
  })

  it('keeps the epoch and the results when the project is only renamed', async () => {
    const { p, plan } = scene()
    const ready = await bound(p, plan)
    const renamed = { ...ready, name: 'Renamed job', reference: 'PO-9', destination: 'Gdańsk' }
    const next = refresh_securing_epoch(ready, plan, renamed, plan)
    expect(next).toBe(renamed)
    expect((await securing_results(next, plan))[0]!.status).toBe('reference-calculated')
  })

  it('leaves a project without cases unchanged', () => {
    const { p, plan } = scene(() => [])
    const changed = { ...p, cargo: [{ ...p.cargo[0]!, height: 110 }] }
    expect(refresh_securing_epoch(p, plan, changed, undefined)).toBe(changed)
    const without = { ...changed, securing: undefined }
    expect(refresh_securing_epoch(p, plan, without, undefined)).toBe(without)
  })
})

describe('bind_case', () => {
  it.each([
    { name: 'no plan', plan: () => undefined, epoch: EPOCH, unit: 'box:1', message: T.PLAN_NOT_CURRENT },
    { name: 'an epoch that is no UUID', plan: (p: Plan) => p, epoch: 'EPOCH', unit: 'box:1', message: T.PLAN_NOT_CURRENT },
    { name: 'a stale plan', plan: (p: Plan) => ({ ...p, fingerprint: '[]' }), epoch: EPOCH, unit: 'box:1', message: T.PLAN_NOT_CURRENT },
    { name: 'a plan failing verification', plan: (p: Plan) => ({ ...p, placements: [{ ...p.placements[0]!, z: 3 }] }), epoch: EPOCH, unit: 'box:1', message: T.PLAN_NOT_CURRENT },
    { name: 'a unit without a placement', plan: (p: Plan) => p, epoch: EPOCH, unit: 'box:7', message: T.SELECT_PLACED_UNIT },
  ])('fails for $name', async ({ plan: change, epoch, unit, message }) => {
    const { p, plan } = scene()
    const failure = bind_case(p, change(plan), unit, epoch)
    await expect(failure).rejects.toBeInstanceOf(PlannerError)
    await expect(failure).rejects.toThrow(message)
  })

  it('fails for a project that does not validate', async () => {
    const { p, plan } = scene()
    await expect(bind_case({ ...p, strategy: 'fast' as never }, plan, 'box:1', EPOCH)).rejects.toThrow(T.PLAN_NOT_CURRENT)
  })

  it('binds to the epoch and the digest of the unit container', async () => {
    const { p, plan } = scene()
    expect(await bind_case(p, plan, 'box:1', EPOCH)).toEqual({ epoch: EPOCH, physicalDigest: await physical_digest(p, plan, 0) })
  })
})

describe('physical facts', () => {
  // A body and two rows whose ids sort differently from their list order.
  const b = row('b', { length: 60, width: 40, height: 30, weight: null, massCenter: { x: 10, y: 20, z: 5 } })
  const a = row('a', { length: 50, width: 50, height: 80, quantity: 2, shape: 'cylinder', cylinderKind: 'roll', bearingArea: 1 })
  const p = project([b, a], { equipment: body({ floorPressureLimit: 2000 }) })
  const plan = planOf(p, [at(b, 1, 100, 0, 0, 1, { orientationCode: 'xyz:+++' }), at(a, 2, 0, 0, 0, 2, { cylinderAxis: 'z' })], [{ cargoId: 'a', instance: 1, reason: 'x' }])

  const BODY = '{"preset":"custom","length":600,"width":240,"height":240,"doorWidth":240,"doorHeight":240,"payload":10000,"gap":0,"floorPressureLimit":2000}'
  const ROW_A = '{"id":"a","length":50,"width":50,"height":80,"quantity":2,"weight":10,"shape":"cylinder","upright":true,"rotation":"all","cylinderKind":"roll","massCenter":null,"bearingArea":1,"pallet":false}'
  const ROW_B = '{"id":"b","length":60,"width":40,"height":30,"quantity":1,"weight":null,"shape":"box","upright":true,"rotation":"horizontal","cylinderKind":null,"massCenter":{"x":10,"y":20,"z":5},"bearingArea":null,"pallet":false}'
  const PLACED_A = '{"unitId":"a:2","cargoId":"a","instance":2,"container":0,"x":0,"y":0,"z":0,"length":50,"width":50,"height":80,"cylinderAxis":"z","orientationCode":null}'
  const PLACED_B = '{"unitId":"b:1","cargoId":"b","instance":1,"container":0,"x":100,"y":0,"z":0,"length":60,"width":40,"height":30,"cylinderAxis":null,"orientationCode":"xyz:+++"}'

  it('summarises bodies, rows by id, placements by unit id and unplaced units as compact JSON', () => {
    expect(physical_summary(p, plan)).toBe(
      `{"id":"p1","count":1,"equipment":[${BODY}],"cargo":[${ROW_A},${ROW_B}],"placements":[${PLACED_A},${PLACED_B}],"unplaced":[{"cargoId":"a","instance":1}]}`,
    )
    expect(physical_summary(p, undefined)).toBe(`{"id":"p1","count":1,"equipment":[${BODY}],"cargo":[${ROW_A},${ROW_B}],"placements":null,"unplaced":null}`)
  })

  it('digests the container facts with SHA-256 exactly as Node does', async () => {
    const text = `{"version":1,"projectId":"p1","container":0,"equipment":${BODY},"units":[{"placement":${PLACED_A},"cargo":${ROW_A}},{"placement":${PLACED_B},"cargo":${ROW_B}}]}`
    expect(await physical_digest(p, plan, 0)).toBe(nodeSha256(text))
  })

  it('hashes UTF-8 text as Node does', async () => {
    for (const text of ['', 'abc', 'Груз «Ёж» 🚚']) expect(await sha256Hex(text)).toBe(nodeSha256(text))
  })

  it('sorts by code units, not by locale', () => {
    const upper = row('Z'), lower = row('a'), accented = row('é')
    const summary = JSON.parse(physical_summary(project([accented, lower, upper]), undefined)) as { cargo: { id: string }[] }
    expect(summary.cargo.map((r) => r.id)).toEqual(['Z', 'a', 'é'])
  })
})
