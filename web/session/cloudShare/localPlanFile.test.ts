import { describe, expect, it } from 'vitest'
import type { Plan } from '../../engine/core'
import { project_file_text, PROJECT_FILE_TOO_LARGE, PROJECT_IMPORT_FAILED } from '../../engine/io/projectFile'
import { pageWorkspaceCodec } from '../../engine/workspace/codec'
import { encode_workspace_file } from '../../engine/workspace/envelope'
import { FILE_DAMAGED, WRONG_PASSWORD } from '../../engine/workspace/messages'
import { projectWithPlan, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { FILE_WITHOUT_PLAN, INVALID_PROJECT_JSON, read_local_plan_file } from './localPlanFile'

const deps = { codec: pageWorkspaceCodec, randomUUID: () => '6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b', now: () => Date.parse('2026-03-02T10:00:00Z') }
const fileOf = (text: string) => ({ size: new TextEncoder().encode(text).length, text: async () => text })

const first = projectWithPlan('p1', { name: 'First job' })
const second = projectWithPlan('p2', { name: 'Second job' })
const workspaceText = (activeId: string, plans: Record<string, Plan> = { p1: first.plan, p2: second.plan }) =>
  encode_workspace_file(snapshotOf({ ...workspaceOf([first.project, second.project], plans), activeId }))

describe('read_local_plan_file', () => {
  it.each([
    { why: 'over the cap, without reading it', size: 25_000_001, error: PROJECT_FILE_TOO_LARGE },
    { why: 'the page cannot read', size: 10, error: PROJECT_IMPORT_FAILED },
  ])('refuses a file $why', async ({ size, error }) => {
    const file = { size, text: () => Promise.reject(new Error('read')) }
    await expect(read_local_plan_file(file, undefined, deps)).rejects.toMatchObject({ name: 'ShareError', message: error })
  })

  it.each([
    { why: 'text that is not JSON', text: async () => '{"project": ', error: INVALID_PROJECT_JSON },
    { why: 'a project export without a plan', text: async () => project_file_text(first.project), error: FILE_WITHOUT_PLAN },
    { why: 'a workspace whose active project has no plan', text: () => workspaceText('p2', { p1: first.plan }), error: FILE_WITHOUT_PLAN },
    { why: 'neither a project export nor a workspace file', text: async () => '{"name": "x"}', error: FILE_DAMAGED },
  ])('refuses $why', async ({ text, error }) => {
    await expect(read_local_plan_file(fileOf(await text()), undefined, deps)).rejects.toMatchObject({ name: 'ShareError', message: error })
  })

  it.each([
    { why: 'a project export with its plan', text: async () => project_file_text(first.project, first.plan), name: 'First job' },
    { why: 'the active project of a workspace file', text: () => workspaceText('p2'), name: 'Second job' },
  ])('takes $why', async ({ text, name }) => {
    const read = await read_local_plan_file(fileOf(await text()), undefined, deps)
    expect(read).toMatchObject({ kind: 'plan', project: { name }, plan: { placements: expect.any(Array) } })
  })

  it('asks for the password of a protected workspace file, refuses a wrong one and opens with the right one', async () => {
    const text = await encode_workspace_file(snapshotOf(workspaceOf([first.project], { p1: first.plan })), { password: 'correct horse' })
    await expect(read_local_plan_file(fileOf(text), undefined, deps)).resolves.toEqual({ kind: 'password' })
    await expect(read_local_plan_file(fileOf(text), 'wrong password', deps)).rejects.toMatchObject({ name: 'ShareError', message: WRONG_PASSWORD })
    const read = await read_local_plan_file(fileOf(text), 'correct horse', deps)
    expect(read).toMatchObject({ kind: 'plan', project: { name: 'First job' } })
  })

  it('drops a key the desktop staged while opening the file', async () => {
    let aborted = 0
    const snapshot = snapshotOf(workspaceOf([first.project], { p1: first.plan }))
    const codec = {
      probe: () => ({ encrypted: true, includesSecrets: true }),
      decode: async () => ({ snapshot, encrypted: true, includesSecrets: true, staged: { commit: () => Promise.reject(new Error('kept')), abort: async () => void aborted++ } }),
    }
    await expect(read_local_plan_file(fileOf('{}'), 'correct horse', { ...deps, codec })).resolves.toMatchObject({ kind: 'plan' })
    expect(aborted).toBe(1)
  })
})
