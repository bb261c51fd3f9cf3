import { describe, expect, it } from 'vitest'
import type { DesktopBridge } from '../bridge/desktopBridge'
import { listenForCloseRequests, type CloseDecision, type CloseRequestHandlers } from './closeRequests'
import { settle } from '../../tests/support/settle'

// A bridge whose close event the test fires and whose answers it records.
function fakeBridge(answer: (input: unknown) => Promise<unknown> = async () => ({ ok: true, value: null })) {
  let handler: ((payload: unknown) => void) | null = null
  const sent: unknown[] = []
  const bridge = {
    listen: async (_event: string, h: (payload: unknown) => void) => {
      handler = h
      return async () => {
        handler = null
      }
    },
    invoke: async (_command: string, input: unknown) => {
      sent.push(input)
      return answer(input)
    },
  } as unknown as DesktopBridge
  return { bridge, sent, fire: (payload: unknown) => handler?.(payload) }
}

const id = (n: number) => n.toString(16).padStart(32, '0')

function handlers(over: Partial<CloseRequestHandlers> = {}): CloseRequestHandlers {
  return { closesWithoutLoss: () => false, confirmLeave: () => false, ...over }
}

describe('listenForCloseRequests', () => {
  it.each([
    { what: 'nothing lost: discard without asking', reason: 'window', clean: true, hostClose: 'save', expected: 'discard', asked: false },
    { what: 'unsaved: the application decides', reason: 'quit', clean: false, hostClose: 'save', expected: 'save', asked: true },
    { what: 'an update always asks the application', reason: 'update', clean: true, hostClose: 'cancel', expected: 'cancel', asked: true },
    { what: 'a throwing decision cancels', reason: 'window', clean: false, hostClose: 'throw', expected: 'cancel', asked: true },
  ] as const)('$what', async ({ reason, clean, hostClose, expected, asked }) => {
    const { bridge, sent, fire } = fakeBridge()
    let calls = 0
    listenForCloseRequests(
      bridge,
      handlers({
        closesWithoutLoss: () => clean,
        onHostClose: async () => {
          calls += 1
          if (hostClose === 'throw') throw new Error('guard failed')
          return hostClose as CloseDecision
        },
      }),
    )
    await settle()
    fire({ requestId: id(1), reason })
    await settle()
    expect(sent).toEqual([{ requestId: id(1), decision: expected }])
    expect(calls > 0).toBe(asked)
  })

  it('without an application decision asks the plain confirmation', async () => {
    const { bridge, sent, fire } = fakeBridge()
    listenForCloseRequests(bridge, handlers({ confirmLeave: () => true }))
    await settle()
    fire({ requestId: id(1), reason: 'window' })
    await settle()
    expect(sent).toEqual([{ requestId: id(1), decision: 'discard' }])
  })

  it('answers an id once, also when its answer call failed', async () => {
    let fail = true
    const { bridge, sent, fire } = fakeBridge(async () => {
      if (fail) throw new Error('host gone')
      return { ok: true, value: null }
    })
    listenForCloseRequests(bridge, handlers({ closesWithoutLoss: () => true }))
    await settle()
    fire({ requestId: id(1), reason: 'window' })
    await settle()
    fail = false
    fire({ requestId: id(1), reason: 'window' })
    await settle()
    fire({ requestId: id(1), reason: 'window' })
    await settle()
    expect(sent).toHaveLength(1)
    fire({ requestId: id(2), reason: 'window' })
    await settle()
    expect(sent).toHaveLength(2)
  })

  it('reports a stale answer and ignores malformed events', async () => {
    const { bridge, sent, fire } = fakeBridge(async () => ({ ok: false, error: { code: 'invalid_request' } }))
    const failed: string[] = []
    listenForCloseRequests(bridge, handlers({ closesWithoutLoss: () => true, onHostCloseFailed: (r) => failed.push(r.requestId) }))
    await settle()
    fire({ requestId: id(2), reason: 'later' })
    fire(null)
    fire({ requestId: id(3), reason: 'quit' })
    await settle()
    expect(sent).toHaveLength(1)
    expect(failed).toEqual([id(3)])
  })

  it('ignores a 33rd request in flight and forgets the oldest of 129 answered ids', async () => {
    const { bridge, sent, fire } = fakeBridge()
    const pending: Array<(d: CloseDecision) => void> = []
    let hold = true
    listenForCloseRequests(
      bridge,
      handlers({ onHostClose: () => (hold ? new Promise((resolve) => pending.push(resolve)) : Promise.resolve('cancel')) }),
    )
    await settle()
    for (let n = 1; n <= 33; n += 1) fire({ requestId: id(n), reason: 'window' })
    await settle()
    expect(pending).toHaveLength(32)
    pending.forEach((resolve) => resolve('cancel'))
    await settle()
    expect(sent).toHaveLength(32)
    hold = false
    for (let n = 100; n < 197; n += 1) {
      fire({ requestId: id(n), reason: 'window' })
      await settle()
    }
    fire({ requestId: id(1), reason: 'window' }) // the oldest of 129 answered ids is forgotten
    await settle()
    fire({ requestId: id(196), reason: 'window' }) // among the last 128: ignored
    await settle()
    expect(sent).toHaveLength(32 + 97 + 1)
  })
})
