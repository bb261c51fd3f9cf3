// Applying a pallet result through the real store: one commit, one undo step, one history entry.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { new_project } from '../../engine/core'
import { PALLET_PRESETS } from '../../engine/core/catalogue'
import { verify_plan } from '../../engine/core/verify'
import { build_pallets } from '../../engine/solvers/palletBuild'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { row } from '../../tests/planner/fixtures'
import { startedStore, storePlan } from '../../tests/support/testStore'
import type { PlannerStore } from '../store/store'
import { PALLET_PROJECT_CHANGED, PALLETS_SAVED } from './palletEdits'
import { settle } from '../../tests/support/settle'

async function palletStore(): Promise<PlannerStore> {
  const store = await startedStore({
    ...new_project(Date.now()),
    cargo: [row('boxes', { name: 'Carton', length: 40, width: 30, height: 20, weight: 5, quantity: 30 }), row('crate', { name: 'Crate', quantity: 2 })],
  })
  await storePlan(store, solve_plan(store.active_project()))
  await settle()
  return store
}

const eur = () => structuredClone(PALLET_PRESETS.find((p) => p.id === 'eur12080')!.spec)
const reasons = (store: PlannerStore) => (store.workspace().histories?.[store.active_project().id] as { entries: { reason: string }[] }).entries.map((e) => e.reason)

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  vi.setSystemTime(new Date('2026-03-01T10:00:00.000Z'))
})
afterEach(() => vi.useRealTimers())

describe('apply_pallets through the store', () => {
  it('replaces the boxes by pallet rows in one undo step and one history entry, drops the plan, and undo brings the boxes back', async () => {
    const store = await palletStore()
    const before = store.active_project()
    const undoSteps = store.getState().undo.past.length
    const historyLength = reasons(store).length
    const result = build_pallets(before, { spec: eur(), selectedCargoIds: ['boxes'], mixed: false })
    expect(result.unplaced).toEqual([])

    expect(await store.pallets.apply_pallets(result.cargo, result.sourceProject)).toBe(true)
    await settle()
    const after = store.active_project()
    expect(after.cargo.map((r) => r.id)).toEqual(['crate', ...result.pallets.map((r) => r.id)])
    expect(store.workspace().plans[after.id]).toBeUndefined()
    expect(store.getState().undo.past).toHaveLength(undoSteps + 1)
    expect(reasons(store)).toHaveLength(historyLength + 1)
    expect(reasons(store).at(-1)).toBe(`Добавлен груз: ${result.pallets.slice(0, 2).map((r) => r.name).join(', ')}`)
    expect(store.getState().notice?.text).toBe(PALLETS_SAVED)
    expect(verify_plan(after, solve_plan(after))).toBe(true)

    await store.undo()
    await settle()
    expect(store.active_project().cargo).toEqual(before.cargo)
  }, 120_000)

  it('refuses a result whose project changed since the calculation, leaving cargo and undo steps alone', async () => {
    const store = await palletStore()
    const result = build_pallets(store.active_project(), { spec: eur(), selectedCargoIds: ['boxes'], mixed: false })
    expect(await store.edit_project({ name: 'Renamed' })).toBe(true)
    await settle()
    const cargo = store.active_project().cargo
    const undoSteps = store.getState().undo.past.length
    expect(await store.pallets.apply_pallets(result.cargo, result.sourceProject)).toBe(false)
    expect(store.getState().notice?.text).toBe(PALLET_PROJECT_CHANGED)
    expect(store.active_project().cargo).toBe(cargo)
    expect(store.getState().undo.past).toHaveLength(undoSteps)
  })
})
