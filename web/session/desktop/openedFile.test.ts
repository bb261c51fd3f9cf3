import { describe, expect, it } from 'vitest'
import type { FileDescriptor } from '../../host/contract/hostTypes'
import { openHostFile } from './openedFile'

const descriptor: FileDescriptor = { ref: 'a'.repeat(32), displayName: 'plan.stowra', size: 10, digest: 'b'.repeat(64), modifiedAt: null, kind: 'stowra' }

describe('a workspace file handed over from outside', () => {
  it.each([
    { why: 'the user agrees', before: false, during: false, decision: 'proceed', asked: true, opened: true },
    { why: 'the user declines', before: false, during: false, decision: 'cancel', asked: true, opened: false },
    { why: 'an update is being applied when it arrives', before: true, during: true, decision: 'proceed', asked: false, opened: false },
    { why: 'an update starts while the question is open', before: false, during: true, decision: 'proceed', asked: true, opened: false },
  ] as const)('$why: asked $asked, opened $opened', async ({ before, during, decision, asked, opened }) => {
    let applying = before
    const seen = { targets: [] as string[], opened: [] as FileDescriptor[] }
    const done = await openHostFile(descriptor, {
      updateApplying: () => applying,
      confirmLeave: async (target) => {
        seen.targets.push(target)
        applying = during
        return { decision }
      },
      openDescriptor: async (d) => void seen.opened.push(d),
    })
    expect(done).toBe(opened)
    expect(seen.targets).toEqual(asked ? ['plan.stowra'] : [])
    expect(seen.opened).toEqual(opened ? [descriptor] : [])
  })
})
