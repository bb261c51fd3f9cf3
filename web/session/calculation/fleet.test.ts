import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { FleetOptions, Plan } from '../../engine/core/model'
import { check_fleet_options } from '../../engine/solvers/fleetOptions'
import { select_fleet } from '../../engine/solvers/fleetSearch'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { accept_fleet_candidate, type FleetSearchSnapshot } from './fleet'

const job = project([row('a', { quantity: 4 })])
const options: FleetOptions = { presetIds: ['40hc'], maxVehicles: 10, objective: 'units', rates: {}, currency: 'EUR', rateDate: '2026-12-15' }
const result = select_fleet(job, options)
const byId = (id: string) => result.candidates.find((c) => c.id === id)!

function present(plan: Plan | undefined) {
  const snapshot: FleetSearchSnapshot = { projectId: job.id, fingerprint: plan_fingerprint(job), plan, version: 'v1', epoch: 3 }
  return { snapshot, now: { project: job, plan, version: 'v1', epoch: 3 } }
}

describe('accept_fleet_candidate with a real search result', () => {
  it('builds the project with the candidate fleet', () => {
    const { snapshot, now } = present(undefined)
    const next = accept_fleet_candidate(snapshot, now, byId('40hc-1'), result, check_fleet_options)
    expect(next?.equipment.preset).toBe('40hc')
    expect(next?.cargo).toEqual(job.cargo)
  })

  it.each([
    { name: 'a later epoch', change: { epoch: 4 } },
    { name: 'another history version', change: { version: 'v2' } },
    { name: 'an edited cargo list', change: { project: { ...job, cargo: [row('a', { quantity: 5 })] } } },
  ])('refuses after $name', ({ change }) => {
    const { snapshot, now } = present(undefined)
    expect(accept_fleet_candidate(snapshot, { ...now, ...change }, byId('40hc-1'), result, check_fleet_options)).toBeNull()
  })

  it('refuses the current fleet while the plan is current and allows it without one', () => {
    const current = present(solve_plan(job))
    expect(accept_fleet_candidate(current.snapshot, current.now, byId('current'), result, check_fleet_options)).toBeNull()
    const none = present(undefined)
    expect(accept_fleet_candidate(none.snapshot, none.now, byId('current'), result, check_fleet_options)).not.toBeNull()
  })

  it('refuses a candidate that is not one of the result', () => {
    const { snapshot, now } = present(undefined)
    expect(accept_fleet_candidate(snapshot, now, structuredClone(byId('40hc-1')), result, check_fleet_options)).toBeNull()
  })
})
