import { describe, expect, it } from 'vitest'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { Plan } from '../../engine/core/model'
import { WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { create_editor } from './editorEdits'
import * as T from './editorTexts'

function setup(job = stackedJob().job, plan: Plan | undefined = stackedJob().plan) {
  const host = new FakeHost(job, plan)
  return { host, editor: create_editor(host) }
}

/** Three units stacked on each other. */
function tower() {
  const r = row('t', { quantity: 3, length: 50, width: 50, height: 40 })
  const job = project([r])
  return { job, plan: planOf(job, [at(r, 1, 0, 0, 0, 1), at(r, 2, 0, 0, 40, 2), at(r, 3, 0, 0, 80, 3)]) }
}

describe('toggle_pin', () => {
  it('pins a unit on the third tier together with the two below it, supporters first', async () => {
    const { job, plan } = tower()
    const { host, editor } = setup(job, plan)
    expect(await editor.toggle_pin('t:3')).toBe(true)
    expect(host.activeProject()!.fixedPlacements!.map((p) => p.unitId)).toEqual(['t:1', 't:2', 't:3'])
    expect(host.commits[0]!.reason).toBe('Закреплено положение')
    expect(host.undo).toHaveLength(1)
  })

  it('refuses to unpin the base while the top stays pinned, and unpins the top alone', async () => {
    const { job, plan } = tower()
    const { host, editor } = setup(job, plan)
    await editor.toggle_pin('t:3')
    expect(await editor.toggle_pin('t:1')).toBe(false)
    expect(host.notices.at(-1)).toBe(T.BASE_UNPIN_REFUSED)
    expect(await editor.toggle_pin('t:3')).toBe(true)
    expect(host.activeProject()!.fixedPlacements!.map((p) => p.unitId)).toEqual(['t:1', 't:2'])
  })
})

describe('manual editing', () => {
  it('begin_manual_build commits the empty plan and opens the editor in build mode', async () => {
    const { host, editor } = setup()
    expect(await editor.begin_manual_build()).toBe(true)
    const plan = host.workspace().plans.p1!
    expect(plan.placements).toEqual([])
    expect(plan.unplaced.map((u) => u.reason)).toEqual(['Ещё не размещён вручную', 'Ещё не размещён вручную', 'Ещё не размещён вручную'])
    expect(host.editorOpened).toEqual([true])
    expect(host.undo).toHaveLength(1)
  })

  it('begin_manual_build while the workspace is being saved changes nothing and asks for the press again', async () => {
    const { host, editor } = setup()
    const before = host.workspace().plans.p1
    host.editable = false
    expect(await editor.begin_manual_build()).toBe(false)
    expect(host.notices).toEqual([WAIT_FOR_SAVING])
    expect(host.workspace().plans.p1).toBe(before)
    expect(host.editorOpened).toEqual([])
    expect(host.undo).toHaveLength(0)
  })

  it('apply_editor_change refuses an edit prepared on a plan that has since been replaced', async () => {
    const { host, editor } = setup()
    const openedOn = host.workspace().plans.p1!
    const edited = { ...openedOn, placements: openedOn.placements.map((p, i) => (i === 1 ? { ...p, x: 300 } : p)) }
    host.storePlan(openedOn)
    expect(await editor.apply_editor_change(openedOn, edited, null)).toBe(false)
    expect(host.notices).toEqual([T.EDITOR_PLAN_CHANGED])
    const fresh = host.workspace().plans.p1!
    expect(await editor.apply_editor_change(fresh, { ...edited, fingerprint: plan_fingerprint(host.activeProject()!) }, 'a:2')).toBe(true)
    expect(host.selected).toBe('a:2')
  })

  it('the position dialog shows a refused move in place and commits a valid one', async () => {
    const { host, editor } = setup()
    const unit = host.workspace().plans.p1!.placements[1]!
    expect(await editor.apply_position(unit.unitId, { ...unit, x: 580 })).toMatchObject({ ok: false })
    expect(host.commits).toEqual([])
    expect(await editor.apply_position(unit.unitId, { ...unit, x: 300 })).toEqual({ ok: true })
    expect(host.commits.map((c) => c.reason)).toEqual(['Ручное перемещение груза'])
    expect(host.notices).toEqual([T.POSITION_SAVED])
  })
})
