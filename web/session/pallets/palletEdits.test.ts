import { describe, expect, it } from 'vitest'
import { palletRow, row } from '../../tests/planner/fixtures'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { apply_pallets, PALLET_PROJECT_CHANGED, same_unit_set } from './palletEdits'

describe('same_unit_set', () => {
  const src = row('src', { name: 'Carton', length: 40, width: 30, height: 20, weight: 5, quantity: 2 })
  it.each([
    { name: 'boxes turned into a pallet of the same boxes', before: [src], after: [palletRow('pal', 2)], same: true },
    { name: 'a box lost on the way', before: [src], after: [palletRow('pal', 1)], same: false },
    { name: 'a box whose mass changed', before: [{ ...src, weight: 6 }], after: [palletRow('pal', 2)], same: false },
    { name: 'unchanged rows', before: [src], after: [src], same: true },
  ])('$name', ({ before, after, same }) => expect(same_unit_set(before, after)).toBe(same))

  it('apply_pallets refuses a result built from a project that changed afterwards', async () => {
    const { job, plan } = stackedJob()
    const host = new FakeHost(job, plan)
    const key = JSON.stringify(host.activeProject())
    host.replaceProject({ ...host.activeProject()!, name: 'Renamed' })
    expect(await apply_pallets(host, host.activeProject()!.cargo, key)).toBe(false)
    expect(host.notices).toEqual([PALLET_PROJECT_CHANGED])
  })
})
