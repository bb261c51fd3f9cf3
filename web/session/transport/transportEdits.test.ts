import { describe, expect, it } from 'vitest'
import { body } from '../../tests/planner/fixtures'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { AXLE_SETTINGS_KEPT, create_transport, keep_plan_for_body_change, TRANSPORT_UPDATED } from './transportEdits'

function setup() {
  const { job, plan } = stackedJob()
  const host = new FakeHost(job, plan)
  return { host, transport: create_transport(host) }
}

describe('save_equipment', () => {
  it('keeps the plan when only the axle model changes, drops it when the length changes', () => {
    const { job, plan } = stackedJob()
    const axles = { kind: 'semitrailer' as const, frontSupportX: 50, rearSupportX: 500, tareWeight: 6000, tareCenterX: 300, frontLimit: 12000, rearLimit: 18000, grossLimit: 36000 }
    const kept = keep_plan_for_body_change(job, { ...job, equipment: body({ axles }) }, plan)
    expect(kept?.placements).toEqual(plan.placements)
    expect(keep_plan_for_body_change(job, { ...job, equipment: body({ length: 700 }) }, plan)).toBeUndefined()
  })

  it('commits a kept plan with the axle reason and a changed body as a project edit', async () => {
    const { host, transport } = setup()
    expect(await transport.save_equipment(body(), undefined, false)).toBe(true)
    expect(host.commits.at(-1)!.reason).toBe('Обновлены параметры осей')
    expect(host.commits.at(-1)!.plan).toBeDefined()
    expect(host.notices.at(-1)).toBe(AXLE_SETTINGS_KEPT)
    expect(await transport.save_equipment(body({ length: 700 }), undefined, false)).toBe(true)
    expect(host.commits.at(-1)!.plan).toBeUndefined()
    expect(host.notices.at(-1)).toBe(TRANSPORT_UPDATED)
  })
})
