import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { startedStore } from '../../tests/support/testStore'
import type { PlannerStore } from '../store/store'

/** A started store whose measurement hook consents and records what it is given, tracking its one project. */
async function trackedStore(): Promise<{ store: PlannerStore; events: string[] }> {
  const events: string[] = []
  const usage = { host: { __stowraMeasure: (name: string) => events.push(name) > 0, __stowraMeasurementConsent: () => true }, now: () => 0 }
  const store = await startedStore(project([row('a', { name: 'Crate' })]), { usage })
  expect(store.usage.start(store.active_project().id)).not.toBeNull()
  return { store, events }
}

const tracking = (store: PlannerStore) => store.usage.handle_for(store.active_project().id) !== null

describe('the store’s first-run tracker', () => {
  it('counts a new row saved from the cargo form, and stops once the form closes', async () => {
    const { store, events } = await trackedStore()
    store.cargo.add_row()
    expect(await store.cargo.save_row(row('b', { name: 'Case' }))).toBeNull()
    expect(store.active_project().cargo.map((r) => r.id)).toEqual(['a', 'b'])
    expect(events).toEqual(['first_cargo_added'])
    expect([store.dialog_of('cargo-form'), tracking(store)]).toEqual([null, false])
  })

  it('counts nothing for an edited row, and stops when the cargo form or the table import is closed unsaved', async () => {
    for (const open of [(s: PlannerStore) => s.cargo.open_row(s.active_project().cargo[0]!), (s: PlannerStore) => s.open_cargo_import()]) {
      const { store, events } = await trackedStore()
      open(store)
      store.cargo.close()
      expect([store.getState().view.dialog, tracking(store), events]).toEqual([null, false, []])
    }
    const { store, events } = await trackedStore()
    store.cargo.open_row(store.active_project().cargo[0]!)
    expect(await store.cargo.save_row(row('a', { name: 'Crate', quantity: 4 }))).toBeNull()
    expect(events).toEqual([])
  })

  it('stops when the table import hands over to the AI document import', async () => {
    const { store, events } = await trackedStore()
    store.open_cargo_import()
    store.cargo.open_document_import()
    expect([store.getState().view.dialog, tracking(store), events]).toEqual([{ kind: 'document-import' }, false, []])
  })

  it('keeps following its project through other dialogs, and stops once another project is active', async () => {
    const { store } = await trackedStore()
    const first = store.active_project().id
    store.open_dialog({ kind: 'cargo-order', startId: null })
    store.cargo.close()
    expect(tracking(store)).toBe(true)
    expect(await store.add_project(project([row('c')], { id: 'p2' }))).toBe(true)
    expect(store.active_project().id).toBe('p2')
    expect(store.usage.handle_for(first)).toBeNull()
  })
})
