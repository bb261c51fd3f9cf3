import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import type { Plan, Project } from '../core/model'
import { verify_plan } from '../core/verify'
import { apply_proposal, restore_pair, type ProposalInput } from './applyProposal'
import type { PersonalAIAction, PersonalAIReply } from './personalAiReply'
import { change_line_text } from './proposalChanges'
import * as T from './proposalTexts'
import { solve_plan } from './solvePlan'

// Two rows in a 600 × 240 × 240 body: A (100 × 50 × 40, 3 units) and a crate B that carries nothing.
const a = row('a', { name: 'Box A', quantity: 3 })
const b = row('b', { name: 'Crate B', length: 80, width: 60, height: 50, weight: 30 })
const job = project([a, b])
const plan = solve_plan(job)

function proposal(actions: PersonalAIAction[], goal: PersonalAIReply['goal'] = 'none'): PersonalAIReply {
  return { kind: 'proposal', reply: 'Done.', questions: [], actions, goal }
}

function input(output: PersonalAIReply, pair: { project: Project; plan: Plan } = { project: job, plan }, extra: Partial<ProposalInput> = {}): ProposalInput {
  return { ...pair, output, accepted: pair, ...extra }
}

const refusal = (run: () => unknown) => {
  try {
    run()
  } catch (error) {
    return (error as Error).message
  }
  return null
}

describe('apply_proposal', () => {
  it.each<[string, PersonalAIAction, (p: Project) => unknown, unknown]>([
    ['a cargo quantity', { type: 'cargo', cargoId: 'a', field: 'quantity', value: 4 }, (p) => p.cargo[0]!.quantity, 4],
    ['upright off allows every rotation', { type: 'cargo', cargoId: 'a', field: 'upright', value: false }, (p) => p.cargo[0]!.rotation, 'all'],
    ['a setting', { type: 'setting', field: 'strategy', value: 'balanced' }, (p) => p.strategy, 'balanced'],
    ['the vehicle count', { type: 'fleet', count: 2 }, (p) => p.equipment.count, 2],
    ['a preference', { type: 'memory', text: 'Heavy first', remove: false }, (p) => p.planningNotes, ['Heavy first']],
  ])('applies %s and gives a verified plan', (_name, action, read, expected) => {
    const result = apply_proposal(input(proposal([action])))
    expect(read(result.project)).toEqual(expected)
    expect(verify_plan(result.project, result.plan)).toBe(true)
    expect(result.changes.length).toBeGreaterThan(0)
  })

  it('a container type replaces one vehicle of an explicit list and keeps its gap', () => {
    const two = project([a, b], { equipment: body({ count: 2, gap: 2 }) })
    const pair = { project: two, plan: solve_plan(two) }
    const result = apply_proposal(input(proposal([{ type: 'container', index: 1, preset: 'van' }]), pair))
    expect(result.project.containers).toHaveLength(2)
    expect(result.project.containers![1]!.preset).toBe('van')
    expect(result.project.containers![1]!.gap).toBe(2)
    expect(result.project.equipment).toMatchObject({ preset: 'custom', count: 2 })
    expect(result.changes.map((c) => c.text)).toContain(T.CHANGE_VEHICLE)
  })

  it.each<[string, PersonalAIAction[], string]>([
    ['a custom container type', [{ type: 'container', index: 0, preset: 'custom' }], T.CONTAINER_UNKNOWN],
    ['a container index past the vehicles', [{ type: 'container', index: 3, preset: 'van' }], T.CONTAINER_UNKNOWN],
    ['an unknown row', [{ type: 'cargo', cargoId: 'z', field: 'quantity', value: 2 }], T.CARGO_NOT_FOUND],
    ['a text for a number', [{ type: 'cargo', cargoId: 'a', field: 'weight', value: 'heavy' }], T.CARGO_NEEDS_NUMBER],
    ['a number for a rule', [{ type: 'cargo', cargoId: 'a', field: 'stackable', value: 1 }], T.CARGO_NEEDS_TOGGLE],
    ['a text setting for a toggle', [{ type: 'setting', field: 'floorFirst', value: 'yes' }], T.SETTING_NEEDS_TOGGLE],
    ['an unknown strategy', [{ type: 'setting', field: 'strategy', value: 'tight' }], T.SETTING_UNKNOWN_VALUE],
    ['removing a preference never saved', [{ type: 'memory', text: 'x', remove: true }], T.MEMORY_MISSING],
    ['pinning a unit not in the layout', [{ type: 'pin', unitIds: ['a:9'], pinned: true }], T.UNIT_NOT_IN_LAYOUT],
    ['relocating a unit not placed', [{ type: 'relocate', unitIds: ['a:9'], container: null, zone: 'door', orientationIndex: null, position: null }], T.RELOCATE_NOT_PLACED],
    ['relocating into a missing container', [{ type: 'relocate', unitIds: ['b:1'], container: 4, zone: 'door', orientationIndex: null, position: null }], T.RELOCATE_NO_CONTAINER],
    ['a restore without the version', [{ type: 'restore', number: 3 }], T.RESTORE_SEPARATE],
  ])('refuses %s with its message', (_name, actions, message) => {
    expect(refusal(() => apply_proposal(input(proposal(actions))))).toBe(message)
  })

  it('refuses a reply that is not a proposal', () => {
    expect(refusal(() => apply_proposal(input({ kind: 'answer', reply: 'x', questions: [], actions: [], goal: 'none' })))).toBe(T.NOT_A_PROPOSAL)
  })

  it('refuses a proposal that changes nothing against the accepted pair', () => {
    const noteless = { type: 'memory', text: 'Keep', remove: false } as const
    const withNote = { ...job, planningNotes: ['Keep'] }
    const pair = { project: withNote, plan: { ...plan } }
    expect(refusal(() => apply_proposal(input(proposal([noteless]), pair)))).toBe(T.NO_CHANGES)
  })

  it('moves a unit to the door with what stands on it, and counts the moved units', () => {
    // Crate B at the back wall carries box A:1; the rest of A stands beside.
    const narrow = project([{ ...a, length: 80 }, b])
    const n = narrow.cargo[0]!
    const start = { project: narrow, plan: planOf(narrow, [at(b, 1, 0, 0, 0, 1), at(n, 1, 0, 0, 50, 2), at(n, 2, 200, 0, 0, 3), at(n, 3, 200, 60, 0, 4)]) }
    expect(verify_plan(start.project, start.plan)).toBe(true)
    const result = apply_proposal(input(proposal([{ type: 'relocate', unitIds: ['b:1'], container: null, zone: 'door', orientationIndex: null, position: null }]), start))
    const moved = (id: string) => result.plan.placements.find((p) => p.unitId === id)!
    expect(moved('b:1').x + b.length).toBeCloseTo(600)
    expect(moved('a:1').z).toBeCloseTo(50)
    expect(moved('a:1').x).toBeCloseTo(moved('b:1').x)
    expect(result.changedUnits).toBe(2)
    expect(verify_plan(result.project, result.plan)).toBe(true)
  })

  it('refuses to move a group that holds a pinned unit', () => {
    const pinned = { ...job, fixedPlacements: [plan.placements.find((p) => p.unitId === 'b:1')!] }
    const pair = { project: pinned, plan: { ...plan, fingerprint: solve_plan(pinned).fingerprint } }
    const action: PersonalAIAction = { type: 'relocate', unitIds: ['b:1'], container: null, zone: 'door', orientationIndex: null, position: null }
    expect(refusal(() => apply_proposal(input(proposal([action]), pair)))).toBe(T.RELOCATE_PINNED)
  })

  it('pins a unit with the units that carry it', () => {
    const stack = project([{ ...a, length: 80 }, b])
    const layout = planOf(stack, [at(b, 1, 0, 0, 0, 1), at(stack.cargo[0]!, 1, 0, 0, 50, 2), at(stack.cargo[0]!, 2, 200, 0, 0, 3), at(stack.cargo[0]!, 3, 200, 60, 0, 4)])
    const result = apply_proposal(input(proposal([{ type: 'pin', unitIds: ['a:1'], pinned: true }]), { project: stack, plan: layout }))
    expect(result.project.fixedPlacements!.map((p) => p.unitId)).toEqual(['b:1', 'a:1'])
    expect(verify_plan(result.project, result.plan)).toBe(true)
    expect(result.changes.map((c) => c.text)).toContain(T.CHANGE_PINNED)
  })

  it('restores a history version alone', () => {
    const older = project([a])
    const entries = [{ number: 4, project: older, plan: solve_plan(older) }, { number: 5, project: job }]
    const output = proposal([{ type: 'restore', number: 4 }])
    const result = apply_proposal(input(output, undefined, { restore: restore_pair(output, entries) }))
    expect(result.project.cargo.map((r) => r.id)).toEqual(['a'])
    expect(refusal(() => restore_pair(proposal([{ type: 'restore', number: 5 }]), entries))).toBe(T.VERSION_NOT_FOUND)
  })

  it('writes the change lines in the translation, values included', () => {
    const result = apply_proposal(input(proposal([{ type: 'cargo', cargoId: 'b', field: 'stackable', value: false }])))
    const lines = result.changes.map((line) => change_line_text(line, (text, params) => text.replace(/\{(p\d)\}/g, (_, k: string) => String(params?.[k]))))
    expect(lines[0]).toBe('Crate B: можно ставить сверху да → нет')
  })
})
