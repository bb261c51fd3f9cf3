import { describe, expect, it } from 'vitest'
import { resolve_scanned_code, SCAN_WRONG_VERSION } from '../../engine/core/scanResolver'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { scan_scope } from './scanScope'

const ORIGIN = 'stowra://localhost'
const SSCC = '106141411234567897'
const crate = row('crate', { quantity: 2 })
const job = project([crate], { unitIdentifiers: { version: 1, bindings: [{ unitId: 'crate:2', kind: 'sscc', value: SSCC }] } })
const plan = planOf(job, [at(crate, 1, 0, 0, 0, 1), at(crate, 2, 60, 0, 0, 2)])
const stale = { ...plan, fingerprint: 'older inputs' }
const link = (rev: string, unit = 'crate:1') => `${ORIGIN}/app/?load=p1&rev=${rev}&unit=${unit}`

describe('scan_scope', () => {
  it.each([
    { name: 'a link to the present layout version selects its unit', plan, code: link('h7'), want: { status: 'found', unitId: 'crate:1', source: 'internal' } },
    { name: 'a link to an earlier layout version is refused', plan, code: link('h6'), want: { status: 'invalid', reason: SCAN_WRONG_VERSION } },
    { name: 'a bound SSCC selects its unit', plan, code: SSCC, want: { status: 'found', unitId: 'crate:2', source: 'external' } },
    { name: 'a stale plan places nothing a link could name', plan: stale, code: link('h7'), want: { status: 'invalid', reason: SCAN_WRONG_VERSION } },
  ])('$name', ({ plan, code, want }) => {
    expect(resolve_scanned_code(code, scan_scope(job, plan, 'h7', ORIGIN).context)).toEqual(want)
  })

  it('changes its key with the layout version, the plan and the codes, and keeps it otherwise', () => {
    const key = scan_scope(job, plan, 'h7', ORIGIN).key
    expect(scan_scope({ ...job }, { ...plan }, 'h7', ORIGIN).key).toBe(key)
    expect(scan_scope(job, plan, 'h8', ORIGIN).key).not.toBe(key)
    expect(scan_scope(job, { ...plan, placements: [plan.placements[0]!] }, 'h7', ORIGIN).key).not.toBe(key)
    expect(scan_scope({ ...job, unitIdentifiers: { version: 1, bindings: [] } }, plan, 'h7', ORIGIN).key).not.toBe(key)
  })
})
