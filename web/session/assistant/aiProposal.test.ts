import { describe, expect, it } from 'vitest'
import { dialogue_state_key } from '../../engine/workspace/dialogueStateKey'
import { WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { FakeHost, stackedJob } from '../../tests/support/calculationHost'
import { accept_ai_proposal } from './aiProposal'

describe('AI proposal', () => {
  it('is not accepted while the workspace is being saved, and the press is asked for again', async () => {
    const { job, plan: stored } = stackedJob()
    const host = new FakeHost(job, stored)
    const project = host.activeProject()!
    const plan = host.workspace().plans.p1!
    host.editable = false
    expect(await accept_ai_proposal(host, { project, plan }, dialogue_state_key(project, plan), 'turn-1')).toBe(false)
    expect(host.commits).toEqual([])
    expect(host.notices).toEqual([WAIT_FOR_SAVING])
    expect(host.undo).toHaveLength(0)
  })
})
