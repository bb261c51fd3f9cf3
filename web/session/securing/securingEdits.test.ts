import { describe, expect, it } from 'vitest'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { panel_state_key, save_unit_identifiers } from './securingEdits'

describe('panel saves', () => {
  const record = { version: 1 as const, bindings: [] }
  it.each([
    { name: 'the key they were opened with', stale: (h: FakeHost) => h, ok: true },
    { name: 'a recalculated plan', stale: (h: FakeHost) => h.storePlan({ ...h.workspace().plans.p1!, placements: h.workspace().plans.p1!.placements.map((p, i) => (i === 1 ? { ...p, x: 300 } : p)) }), ok: false },
    { name: 'another workspace epoch', stale: (h: FakeHost) => void (h.epoch += 1), ok: false },
  ])('save only with $name', async ({ stale, ok }) => {
    const { job, plan } = stackedJob()
    const host = new FakeHost(job, plan)
    const project = host.activeProject()!
    const capture = { expectedKey: panel_state_key(project, host.workspace().plans[project.id]), projectId: project.id, epoch: 0 }
    stale(host)
    expect(await save_unit_identifiers(host, record, capture)).toBe(ok)
    expect(host.commits.map((c) => c.reason)).toEqual(ok ? ['Обновлены внешние коды грузовых мест'] : [])
  })
})
