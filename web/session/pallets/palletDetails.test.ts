import { describe, expect, it } from 'vitest'
import { palletRow, project, row } from '../../tests/planner/fixtures'
import { idle } from '../../tests/support/settle'
import { startedStore } from '../../tests/support/testStore'
import type { PlannerStore } from '../store/store'

const crate = row('a', { name: 'Crate' })

/** A started store whose project has gained a pallet row by one edit, with that row's details open. */
async function detailsOpen(): Promise<PlannerStore> {
  const store = await startedStore(project([crate]))
  expect(await store.edit_project({ cargo: [crate, palletRow('pal')] })).toBe(true)
  await idle(store)
  store.cargo.open_row(store.active_project().cargo[1]!)
  expect(store.dialog_of('pallet-details')).toEqual({ kind: 'pallet-details', rowId: 'pal' })
  return store
}

describe('the details of a pallet row', () => {
  it.each([
    { change: 'an edit that removes the row', run: (s: PlannerStore) => s.edit_project({ cargo: [crate] }), open: false },
    { change: 'an undo of the edit that added the row', run: (s: PlannerStore) => s.undo(), open: false },
    { change: 'an edit that keeps the row', run: (s: PlannerStore) => s.edit_project({ name: 'Renamed' }), open: true },
  ])('after $change are open: $open', async ({ run, open }) => {
    const store = await detailsOpen()
    await run(store)
    await idle(store)
    expect(store.dialog_of('pallet-details') !== null).toBe(open)
    expect(store.active_project().cargo.some((r) => r.id === 'pal')).toBe(open)
  })
})
