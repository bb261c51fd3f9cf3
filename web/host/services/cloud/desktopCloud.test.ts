import { describe, expect, it, vi } from 'vitest'
import type { DesktopBridge } from '../../contract/commandMap'
import type { CloudSessionState } from '../../contract/hostTypes'
import { create_desktop_cloud, DesktopCloudSession, should_resume_sync } from './desktopCloud'
import { CloudError, SessionSupersededError } from '../../contract/cloudError'

const record = (epoch: number, state: CloudSessionState['state'] = 'signedIn', more: Partial<CloudSessionState> = {}): CloudSessionState => ({
  epoch,
  state,
  userId: state === 'signedOut' ? null : 'u1',
  expectedUserId: null,
  remembered: false,
  storage: 'memory',
  jarExpiresAt: null,
  busy: false,
  ...more,
})

type Handler = (input: Record<string, unknown> | undefined) => unknown

// A bridge whose commands answer from handlers, recording every call.
function fakeBridge(handlers: Record<string, Handler>) {
  const calls: { command: string; input: Record<string, unknown> | undefined }[] = []
  const bridge = {
    invoke: vi.fn(async (command: string, input?: Record<string, unknown>) => {
      calls.push({ command, input })
      const handler = handlers[command]
      if (!handler) throw new Error(`no ${command}`)
      return handler(input)
    }),
    listen: vi.fn(async () => async () => {}),
  } as unknown as DesktopBridge
  return { bridge, calls }
}

const coordinator = () => ({ invalidateRemote: vi.fn<(signedOut: boolean) => void>(), accept: vi.fn(() => true) })
const okReply = (status: number, body: unknown, session: CloudSessionState) => ({ ok: true, value: { status, body, epoch: session.epoch, session } })
const request = (method: string, path: string, extra: Record<string, unknown> = {}) => ({ method, path, body: undefined, organization: null, signal: undefined, expectedActor: null, ...extra })

describe('DesktopCloudSession', () => {
  it('holds an event back while a cookie-authority call runs and applies it after, unless the call\'s own record is as new', () => {
    for (const [ownEpoch, adopted] of [
      [2, 3],
      [3, 3],
      [4, 4],
    ] as const) {
      const c = coordinator()
      const store = new DesktopCloudSession(record(1), c)
      store.beginAuthority()
      store.adopt(record(3, 'signedOut'), 'event')
      expect(store.current.epoch).toBe(1)
      store.finishAuthority(record(ownEpoch), 'own')
      expect(store.current.epoch).toBe(adopted)
      expect(c.invalidateRemote.mock.calls).toEqual(ownEpoch < 3 ? [[true]] : [])
    }
  })

  it('invalidates for an unknown newer epoch only, never for its own or an older one', () => {
    const c = coordinator()
    const store = new DesktopCloudSession(record(5), c)
    store.adopt(record(5), 'event')
    store.adopt(record(4, 'signedOut'), 'event')
    store.beginAuthority()
    store.finishAuthority(record(6), 'own')
    store.adopt(record(6), 'event')
    expect(c.invalidateRemote).not.toHaveBeenCalled()
    store.adopt(record(7), 'event')
    store.adopt(record(8, 'signedOut'), 'event')
    expect(c.invalidateRemote.mock.calls).toEqual([[false], [true]])
    expect(store.current.epoch).toBe(8)
  })
})

describe('create_desktop_cloud', () => {
  it('sends the remember choice only with a POST of a cookie-authority route', async () => {
    const { bridge, calls } = fakeBridge({ cloud_request: (input) => okReply(200, { path: input?.path }, record(1)) })
    const cloud = create_desktop_cloud(bridge, record(1), coordinator())
    cloud.controller.setRemember(true)
    await cloud.performer(request('POST', '/session', { body: { email: 'a' } }))
    await cloud.performer(request('GET', '/session'))
    await cloud.performer(request('POST', '/password/recover', { body: {} }))
    await cloud.performer(request('GET', '/history?before=3', { organization: 'org-1' }))
    const sent = calls.map((c) => c.input!)
    expect(sent.map((s) => s.remember)).toEqual([true, undefined, undefined, undefined])
    expect(sent[3]).toMatchObject({ path: '/history', query: { before: '3' }, organization: 'org-1', protocol: '2', epoch: 1 })
  })

  it('refuses a request the route contract refuses before any command', async () => {
    const { bridge, calls } = fakeBridge({})
    const cloud = create_desktop_cloud(bridge, record(1), coordinator())
    for (const path of ['/history?before=1&before=2', `/history?before=${'9'.repeat(201)}`, '/nowhere'])
      await expect(cloud.performer(request('GET', path))).rejects.toMatchObject({ status: 400, code: 'route_not_allowed' })
    expect(calls).toEqual([])
  })

  it('maps a failed reply, a refused invoke and an older epoch', async () => {
    const replies: unknown[] = [
      { ok: false, error: { code: 'session_busy', retryAfterSeconds: 2 } },
      new Error('bridge gone'),
      okReply(200, {}, record(1)),
    ]
    const { bridge } = fakeBridge({
      cloud_request: () => {
        const next = replies.shift()
        if (next instanceof Error) throw next
        return next
      },
    })
    const cloud = create_desktop_cloud(bridge, record(2), coordinator())
    await expect(cloud.performer(request('GET', '/personal-space'))).rejects.toMatchObject({ status: 503, code: 'session_busy', retryAfterSeconds: 2 })
    await expect(cloud.performer(request('GET', '/personal-space'))).rejects.toEqual(new CloudError(0, 'network'))
    await expect(cloud.performer(request('GET', '/personal-space'))).rejects.toBeInstanceOf(SessionSupersededError)
  })

  it('after a failed cookie-authority call reads the host record and adopts it as news', async () => {
    const c = coordinator()
    const { bridge, calls } = fakeBridge({ cloud_request: () => ({ ok: false, error: { code: 'network' } }), cloud_session: () => record(9, 'signedOut') })
    const cloud = create_desktop_cloud(bridge, record(2), c)
    await expect(cloud.performer(request('POST', '/session', { body: {} }))).rejects.toMatchObject({ code: 'network' })
    expect(calls.map((call) => call.command)).toEqual(['cloud_request', 'cloud_session'])
    expect(cloud.controller.session().epoch).toBe(9)
    expect(c.invalidateRemote).toHaveBeenCalledWith(true)
  })

  it('aborts the host request once when the caller aborts', async () => {
    let answer!: (reply: unknown) => void
    const { bridge, calls } = fakeBridge({ cloud_request: () => new Promise((resolve) => (answer = resolve)), cloud_abort: () => ({ ok: true, value: null }) })
    const cloud = create_desktop_cloud(bridge, record(1), coordinator())
    const controller = new AbortController()
    const call = cloud.performer(request('GET', '/personal-space', { signal: controller.signal }))
    await Promise.resolve()
    controller.abort()
    controller.abort()
    answer({ ok: false, cancelled: true })
    await expect(call).rejects.toMatchObject({ name: 'AbortError' })
    const aborts = calls.filter((c) => c.command === 'cloud_abort')
    expect(aborts).toEqual([{ command: 'cloud_abort', input: { requestId: calls[0]!.input!.requestId } }])
  })

  it('forgets the device with reason "user" and leaves the account signed out', async () => {
    const c = coordinator()
    const { bridge, calls } = fakeBridge({ cloud_forget: () => record(4, 'signedOut') })
    const cloud = create_desktop_cloud(bridge, record(3), c)
    await expect(cloud.controller.forgetDevice('user')).resolves.toMatchObject({ epoch: 4 })
    expect(calls).toEqual([{ command: 'cloud_forget', input: { reason: 'user' } }])
    expect(c.accept).toHaveBeenCalledWith({ user: null, organizations: [] })
    expect(c.invalidateRemote).not.toHaveBeenCalled()
  })
})

describe('should_resume_sync', () => {
  it.each<[string, CloudSessionState, { userId: string } | null, boolean]>([
    ['a remembered sign-in of the bound account', record(1, 'signedIn', { remembered: true }), { userId: 'u1' }, true],
    ['no binding', record(1, 'signedIn', { remembered: true }), null, false],
    ['another account', record(1, 'signedIn', { remembered: true }), { userId: 'u2' }, false],
    ['a sign-in not remembered', record(1), { userId: 'u1' }, false],
    ['a pending sign-in', record(1, 'provisional', { remembered: true }), { userId: 'u1' }, false],
  ])('%s', (_name, session, binding, expected) => {
    expect(should_resume_sync(session, binding)).toBe(expected)
  })
})
