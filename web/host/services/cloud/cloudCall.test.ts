import { describe, expect, it, vi } from 'vitest'
import { createCloudConnection, retry_after_seconds, type CloudPerformer, type PerformerReply, type PerformerRequest } from './cloudCall'
import { CloudError, SessionSupersededError } from '../../contract/cloudError'
import type { CloudPage } from './cloudPage'

const USER = '11111111-1111-4111-8111-111111111111'
const OTHER = '22222222-2222-4222-8222-222222222222'

const reply = (status: number, data: unknown, retryAfter: string | null = null): PerformerReply => ({ status, ok: status >= 200 && status < 300, data, retryAfter })
const session = (id: string) => ({ user: { id, email: 'a@b.example' }, organizations: [] })

// A connection whose performer answers each path from a queue of replies, recording every request.
function scripted(answers: Record<string, PerformerReply[]>, page: CloudPage | null = null) {
  const calls: PerformerRequest[] = []
  const performer: CloudPerformer = async (request) => {
    calls.push(request)
    const next = answers[`${request.method} ${request.path}`]?.shift()
    if (!next) throw new Error(`unexpected ${request.method} ${request.path}`)
    return next
  }
  const { call, coordinator } = createCloudConnection({ performer, page })
  return { calls, call, coordinator }
}

const pageOf = (events: EventTarget): CloudPage => ({ events, storage: null, hidden: () => false, onWake: () => () => {}, onStorage: () => () => {} })

describe('retry_after_seconds', () => {
  const now = Date.parse('2026-05-01T12:00:00Z')
  it.each<[string | null, unknown, number | undefined]>([
    ['120', null, 120],
    [' 45 ', null, 45],
    [new Date(now + 600_000).toUTCString(), null, 600],
    ['0', { retryAfterSeconds: 30 }, 30],
    [null, { retryAfterSeconds: 2.2 }, 3],
    ['7200', null, 3600],
    ['soon', null, undefined],
    [new Date(now - 5000).toUTCString(), { retryAfterSeconds: 'x' }, undefined],
    [null, null, undefined],
  ])('%s with body %j gives %s', (header, body, seconds) => {
    expect(retry_after_seconds(header, body, now)).toBe(seconds)
  })
})

describe("a cloud connection's call", () => {
  it('builds CloudError from the reply: code, retry time, and a pending account only as a canonical id', async () => {
    const { call } = scripted({
      'POST /session': [
        reply(409, { code: 'auth_session_pending', expectedUserId: USER }, '5'),
        reply(409, { code: 'auth_session_pending', expectedUserId: 'not-an-id' }),
        reply(500, 'oops'),
      ],
    })
    const first = await call('/session', { method: 'POST', body: {} }).catch((e: unknown) => e)
    expect(first).toMatchObject({ status: 409, code: 'auth_session_pending', retryAfterSeconds: 5, expectedUserId: USER })
    const second = await call('/session', { method: 'POST', body: {} }).catch((e: unknown) => e)
    expect((second as CloudError).expectedUserId).toBeUndefined()
    await expect(call('/session', { method: 'POST', body: {} })).rejects.toMatchObject({ status: 500, code: 'request_failed' })
  })

  it('announces a second-factor demand on the page', async () => {
    const page = new EventTarget()
    const seen: unknown[] = []
    page.addEventListener('stowra-cloud-mfa-required', (e) => seen.push((e as CustomEvent).detail))
    const { call } = scripted({ 'GET /personal-space': [reply(403, { code: 'mfa_step_up_required' })] }, pageOf(page))
    await expect(call('/personal-space')).rejects.toBeInstanceOf(CloudError)
    expect(seen).toEqual([{ stepUp: true }])
  })

  it('re-reads the session after "session_refresh_required" and repeats a GET once for the same account', async () => {
    const { calls, call, coordinator } = scripted({
      'GET /workspace': [reply(401, { code: 'session_refresh_required' }), reply(200, { version: 4 })],
      'GET /session': [reply(200, session(USER))],
    })
    expect(coordinator.accept(session(USER))).toBe(true)
    await expect(call('/workspace', { organization: 'org' })).resolves.toEqual({ version: 4 })
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual(['GET /workspace', 'GET /session', 'GET /workspace'])
    expect(calls[0]?.expectedActor).toBe(USER)
  })

  it('does not repeat a PUT after the refresh: it asks the caller to retry', async () => {
    const page = new EventTarget()
    const retries = vi.fn()
    page.addEventListener('stowra-cloud-retry-required', retries)
    const { calls, call, coordinator } = scripted(
      {
        'PUT /workspace': [reply(401, { code: 'session_refresh_required' })],
        'GET /session': [reply(200, session(USER))],
      },
      pageOf(page),
    )
    expect(coordinator.accept(session(USER))).toBe(true)
    await expect(call('/workspace', { method: 'PUT', body: {} })).rejects.toMatchObject({ status: 409, code: 'session_refreshed_retry' })
    expect(retries).toHaveBeenCalledTimes(1)
    expect(calls).toHaveLength(2)
  })

  it('drops the answer when the refresh brings back another account', async () => {
    const { call, coordinator } = scripted({ 'GET /workspace': [reply(401, { code: 'session_refresh_required' })], 'GET /session': [reply(200, session(OTHER))] })
    expect(coordinator.accept(session(USER))).toBe(true)
    await expect(call('/workspace')).rejects.toBeInstanceOf(SessionSupersededError)
  })

  it('drops an answer that a change of session overtook', async () => {
    let release!: (r: PerformerReply) => void
    const { call: callThrough, coordinator } = createCloudConnection({ performer: () => new Promise((resolve) => (release = resolve)) })
    const call = callThrough('/personal-space')
    await Promise.resolve()
    coordinator.invalidateRemote(false)
    release(reply(200, { id: 'space' }))
    await expect(call).rejects.toBeInstanceOf(SessionSupersededError)
  })
})
