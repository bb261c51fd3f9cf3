import { describe, expect, it } from 'vitest'
import { projectWithPlan } from '../../tests/workspace/fixtures'
import { build_shared_plan, parse_shared_plan } from './sharedPlan'
import { PLAN_NOT_CURRENT, SHARED_PLAN_UNREADABLE } from './shareTexts'
import { plan_fingerprint } from '../../engine/core'

function noted() {
  const { project, plan } = projectWithPlan()
  const cargo = project.cargo.map((row) => ({ ...row, note: 'handle with care, ask for sk-ant-abcdefgh1234' }))
  const withNotes = { ...project, cargo, planningNotes: ['gate code 1234'], name: 'Order sk-or-v1-abcdefghijk' }
  return { project: withNotes, plan: { ...plan, fingerprint: plan_fingerprint(withNotes), duration: 812 } }
}

describe('build_shared_plan', () => {
  it('leaves out notes unless asked, redacts key forms, and resets the duration', () => {
    const { project, plan } = noted()
    const shared = build_shared_plan(project, plan, undefined, { includeNotes: false })
    expect(shared.project.cargo.every((row) => row.note === '')).toBe(true)
    expect(shared.project.planningNotes).toBeUndefined()
    expect(shared.project.name).toBe('Order [redacted]')
    expect(shared.plan.duration).toBe(0)
    const withNotes = build_shared_plan(project, plan, undefined, { includeNotes: true })
    expect(withNotes.project.planningNotes).toEqual(['gate code 1234'])
    expect(withNotes.project.cargo[0]!.note).toBe('handle with care, ask for [redacted]')
  })

  it('drops members outside the published list', () => {
    const { project, plan } = noted()
    const shared = build_shared_plan({ ...project, fleetComparison: undefined, catalogReferences: {} } as never, plan, undefined, { includeNotes: false })
    expect(Object.keys(shared.project)).not.toContain('catalogReferences')
  })

  it('refuses a plan that is not current for the project', () => {
    const { project, plan } = noted()
    const changed = { ...project, cargo: project.cargo.map((row) => ({ ...row, quantity: 3 })) }
    expect(() => build_shared_plan(changed, plan, undefined, { includeNotes: false })).toThrow(PLAN_NOT_CURRENT)
  })

  it('reads a shared plan whose cargo names hold control characters with the names on one clean line', () => {
    const { project, plan } = projectWithPlan()
    const dirty = { ...project, name: 'Job\u202e', cargo: project.cargo.map((row) => ({ ...row, name: 'Box\u0000\u001b\nA' })) }
    const record = { format: 'stowra-shared-plan', version: 1, project: dirty, plan: { ...plan, fingerprint: plan_fingerprint(dirty) } }
    const read = parse_shared_plan(JSON.parse(JSON.stringify(record)))
    expect({ name: read.project.name, cargo: read.project.cargo.map((row) => row.name) }).toEqual({ name: 'Job', cargo: ['Box A'] })
    expect(read.plan.placements).toEqual(plan.placements)
  })

  it('reads back what it built and refuses a record over the snapshot limit', () => {
    const { project, plan } = noted()
    const shared = build_shared_plan(project, plan, undefined, { includeNotes: true })
    expect(parse_shared_plan(JSON.parse(JSON.stringify(shared)))).toEqual(shared)
    const big = { ...shared, project: { ...shared.project, planningNotes: Array.from({ length: 20 }, () => 'x'.repeat(500)), reference: 'r'.repeat(20_000) } }
    expect(() => parse_shared_plan({ ...big, project: { ...big.project, cargo: Array.from({ length: 60 }, (_, i) => ({ ...shared.project.cargo[0]!, id: `c${i}`, note: 'n'.repeat(19_000) })) } })).toThrow(SHARED_PLAN_UNREADABLE)
  })
})
