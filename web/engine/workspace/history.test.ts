import { describe, expect, it } from 'vitest'
import { plan_fingerprint, type Plan, type Project } from '../core'
import { REASON_STATE_BEFORE } from './changeReasons'
import { projectWithPlan } from '../../tests/workspace/fixtures'
import { append_history, can_restore, check_history, history_state_key, load_history, restore_version, set_history_anchor, type LayoutHistory } from './history'
import { HISTORY_CORRUPTED } from './messages'

const { project, plan } = projectWithPlan()
const renamed = (p: Project, name: string): Project => ({ ...p, name })

/** A history of `count` entries made by renaming the project once per commit. */
function historyOf(count: number): LayoutHistory {
  let history: LayoutHistory | undefined
  let state = { project, plan }
  while ((history?.entries.length ?? 0) < count) {
    const next = { project: renamed(project, `v${history?.entries.length ?? 0}`), plan }
    history = append_history(history, state, next, 'Изменены условия размещения')
    state = next
  }
  return history!
}

describe('append_history', () => {
  it('gives a first change entries 1, the state before, and 2, the change', () => {
    const h = append_history(undefined, { project, plan }, { project: renamed(project, 'B'), plan }, 'Изменены условия размещения')
    expect(h.entries.map((e) => [e.number, e.reason, e.project.name])).toEqual([
      [1, REASON_STATE_BEFORE, 'Job'],
      [2, 'Изменены условия размещения', 'B'],
    ])
    expect(h.currentId).toBe(h.entries[1]!.id)
  })

  it('adds nothing when only fields outside the state key change', () => {
    const h = historyOf(2)
    const current = h.entries[1]!
    const touched = { ...current.project, updatedAt: '2027-01-01T00:00:00.000Z', unitSystem: 'imperial' as const, documentLanguage: 'de' as const }
    const after = append_history(h, { project: current.project, plan: current.plan }, { project: touched, plan: current.plan }, 'x')
    expect(after.entries).toHaveLength(2)
    expect(after.currentId).toBe(h.currentId)
  })

  it('records an untracked present state before the change, then the change', () => {
    const h = historyOf(2)
    const elsewhere = renamed(project, 'imported')
    const after = append_history(h, { project: elsewhere, plan }, { project: renamed(project, 'next'), plan }, 'x')
    expect(after.entries.map((e) => [e.number, e.project.name])).toEqual([
      [1, 'Job'],
      [2, 'v0'],
      [3, 'imported'],
      [4, 'next'],
    ])
  })

  it('keeps an entry without the plan that fails the plan check, and leaves its argument untouched', () => {
    const broken: Plan = { ...plan, placements: plan.placements.map((p) => ({ ...p, x: 10000 })) }
    const before = historyOf(2)
    const copy = structuredClone(before)
    const h = append_history(before, { project: before.entries[1]!.project, plan }, { project: renamed(project, 'C'), plan: broken }, 'x')
    expect(h.entries[2]!.plan).toBeUndefined()
    expect(h.entries[1]!.plan).toEqual(plan)
    expect(before).toEqual(copy)
  })

  it('numbers a restore on from the last entry and always adds it: restoring 3 of 7 makes 8', () => {
    const h = historyOf(7)
    const third = h.entries[2]!
    const current = h.entries[6]!
    const restore = restore_version(third, project.id, Date.UTC(2026, 5, 1))
    expect(restore.reason).toBe('Восстановлена версия 3')
    const after = append_history(h, { project: current.project, plan: current.plan }, { project: restore.project, plan: restore.plan }, restore.reason, restore.restoredFrom)
    expect(after.entries).toHaveLength(8)
    expect(after.entries[7]).toMatchObject({ number: 8, restoredFrom: third.id, reason: 'Восстановлена версия 3' })
    expect(after.entries[2]!.number).toBe(3)
    // Restoring the present state still makes an entry.
    const again = append_history(after, { project: restore.project, plan: restore.plan }, { project: restore.project, plan: restore.plan }, 'r', after.currentId)
    expect(again.entries).toHaveLength(9)
  })
})

describe('history_state_key', () => {
  it('differs for names, places and placements and ignores stale plans', () => {
    const moved: Plan = { ...plan, placements: [plan.placements[1]!, plan.placements[0]!] }
    expect(history_state_key(project, plan)).not.toBe(history_state_key(project, moved))
    expect(history_state_key(project, plan)).not.toBe(history_state_key({ ...project, origin: 'Riga' }, plan))
    const stale: Plan = { ...plan, fingerprint: 'other' }
    expect(history_state_key(project, stale)).toBe(history_state_key(project))
  })
})

describe('check_history and load_history', () => {
  const good = historyOf(3)
  const cases: { why: string; change: (h: LayoutHistory) => unknown }[] = [
    { why: 'the last entry is not the current one', change: (h) => ({ ...h, currentId: h.entries[0]!.id }) },
    { why: 'numbers do not strictly increase', change: (h) => ({ ...h, entries: h.entries.map((e, i) => ({ ...e, number: i === 2 ? 2 : e.number })) }) },
    { why: 'the anchor names no entry', change: (h) => ({ ...h, anchorId: 'nowhere' }) },
    { why: 'an id repeats', change: (h) => ({ ...h, entries: h.entries.map((e, i) => ({ ...e, id: i === 1 ? h.entries[0]!.id : e.id })) }) },
    { why: 'there are no entries', change: (h) => ({ ...h, entries: [] }) },
    { why: 'a project fails validation', change: (h) => ({ ...h, entries: h.entries.map((e) => ({ ...e, project: { ...e.project, strategy: 'fast' } })) }) },
    { why: 'a plan fails the plan check', change: (h) => ({ ...h, entries: h.entries.map((e) => ({ ...e, plan: { ...plan, placements: [] } })) }) },
    { why: 'a reason is not text', change: (h) => ({ ...h, entries: h.entries.map((e) => ({ ...e, reason: 7 })) }) },
  ]
  it.each(cases)('refuses a history where $why', ({ change }) => {
    const bad = change(structuredClone(good))
    expect(check_history(bad)).toBe(false)
    expect(() => load_history(bad)).toThrow(HISTORY_CORRUPTED)
  })

  it('loads a good history with every plan fingerprint recomputed', () => {
    const odd = structuredClone(good)
    // The same inputs written with another member order still pass the plan check.
    odd.entries[0]!.plan!.fingerprint = JSON.stringify(JSON.parse(plan_fingerprint(project)).map((v: unknown) => (typeof v === 'object' && v && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).reverse()) : v)))
    expect(check_history(odd)).toBe(true)
    const loaded = load_history(odd)
    expect(loaded.entries[0]!.plan!.fingerprint).toBe(plan_fingerprint(project))
  })
})

describe('anchor and restore offers', () => {
  it('anchors only entries with a plan and offers restoring all but the current entry', () => {
    const two = historyOf(2)
    const h = append_history(two, { project: two.entries[1]!.project, plan }, { project: renamed(project, 'no plan') }, 'x')
    expect(h.entries).toHaveLength(3)
    expect(set_history_anchor(h, h.entries[2]!.id)).toBeNull()
    expect(set_history_anchor(h, h.entries[0]!.id)).toEqual({ ...h, anchorId: h.entries[0]!.id })
    expect(can_restore(h, h.currentId)).toBe(false)
    expect(can_restore(h, h.entries[0]!.id)).toBe(true)
  })
})
