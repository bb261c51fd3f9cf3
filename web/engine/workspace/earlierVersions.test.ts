import { describe, expect, it } from 'vitest'
import type { Project } from '../core'
import { projectWithPlan, workspaceOf } from '../../tests/workspace/fixtures'
import { has_earlier_versions, without_earlier_versions, workspace_has_earlier_versions, workspace_without_earlier_versions } from './earlierVersions'
import { append_history, check_history, load_history, restore_version, type LayoutHistory } from './history'

const { project, plan } = projectWithPlan()
const renamed = (p: Project, name: string): Project => ({ ...p, name })

/** A history of `count` versions made by renames after the state before; `restore` then restores that version number. */
function historyOf(count: number, restore?: number): LayoutHistory {
  let history: LayoutHistory | undefined
  let state = { project, plan }
  while ((history?.entries.length ?? 0) < count) {
    const next = { project: renamed(project, `v${history?.entries.length ?? 0}`), plan }
    history = append_history(history, state, next, 'Изменены условия размещения')
    state = next
  }
  if (restore === undefined) return history!
  const entry = history!.entries.find((e) => e.number === restore)!
  const request = restore_version(entry, project.id)
  return append_history(history, state, { project: request.project, plan: request.plan }, request.reason, request.restoredFrom)
}

const shape = (history: LayoutHistory) => ({
  entries: history.entries.map((e) => ({ number: e.number, name: e.project.name, restores: history.entries.find((r) => r.id === e.restoredFrom)?.number ?? null })),
  current: history.entries.find((e) => e.id === history.currentId)!.number,
  anchor: history.entries.find((e) => e.id === history.anchorId)?.number ?? null,
})

describe('the workspace without earlier versions', () => {
  it.each([
    { name: 'keeps the current version under its own number', history: () => historyOf(6), anchor: null, kept: [{ number: 6, name: 'v5', restores: null }], anchored: null },
    {
      name: 'keeps the anchor before the current version',
      history: () => historyOf(6),
      anchor: 3,
      kept: [
        { number: 3, name: 'v2', restores: null },
        { number: 6, name: 'v5', restores: null },
      ],
      anchored: 3,
    },
    { name: 'drops the link of a restore to a version that goes', history: () => historyOf(5, 2), anchor: null, kept: [{ number: 6, name: 'v0', restores: null }], anchored: null },
    {
      name: 'keeps the link of a restore to the anchor it keeps',
      history: () => historyOf(5, 2),
      anchor: 2,
      kept: [
        { number: 2, name: 'v0', restores: null },
        { number: 6, name: 'v0', restores: 2 },
      ],
      anchored: 2,
    },
  ])('$name', ({ history, anchor, kept, anchored }) => {
    const full = history()
    const before = anchor === null ? full : { ...full, anchorId: full.entries.find((e) => e.number === anchor)!.id }
    const cut = without_earlier_versions(before)
    expect(shape(cut)).toEqual({ entries: kept, current: kept.at(-1)!.number, anchor: anchored })
    // What is kept reads back as a history, and the next change numbers on from the current version.
    expect(check_history(load_history(structuredClone(cut)))).toBe(true)
    const current = cut.entries.at(-1)!
    const next = append_history(cut, { project: current.project, plan: current.plan }, { project: renamed(project, 'after'), plan }, 'Изменены условия размещения')
    expect(next.entries.at(-1)!.number).toBe(current.number + 1)
    expect(has_earlier_versions(cut)).toBe(false)
    // The history it was cut from is left as it was.
    expect(before.entries).toHaveLength(full.entries.length)
  })

  it('leaves a workspace whose histories hold only their current versions as it is', () => {
    const single = without_earlier_versions(historyOf(6))
    const workspace = { ...workspaceOf([project], { [project.id]: plan }), histories: { [project.id]: single } }
    expect(workspace_has_earlier_versions(workspace)).toBe(false)
    expect(workspace_without_earlier_versions(workspace)).toBe(workspace)
    const longer = { ...workspace, histories: { [project.id]: historyOf(3) } }
    expect(workspace_has_earlier_versions(longer)).toBe(true)
    expect(workspace_without_earlier_versions(longer).histories![project.id]!.entries).toHaveLength(1)
  })
})
