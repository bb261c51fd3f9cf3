import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createCloudConnection, type CloudConnection, type CloudPerformer, type PerformerReply, type PerformerRequest } from '../../host/services/cloud/cloudCall'
import { CloudError } from '../../host/contract/cloudError'
import type { DesktopBridge } from '../../host/contract/commandMap'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import { createCloudClient } from '../../host/services/cloud/cloudClient'
import { createCloudAccount, type CloudAccount, type CloudAccountState } from './cloudAccount'
import { install_desktop_cloud } from './installDesktopCloud'

const USER = { id: 'u1', email: 'a@b.example' }
const signedIn = () => ({ user: USER, organizations: [{ id: 'o1', name: 'Team', role: 'editor' }] })
const reply = (status: number, data: unknown): PerformerReply => ({ status, ok: status < 300, data, retryAfter: null })
type Answer = PerformerReply | Error

// The service as the connection of each case reaches it; a case scripts its answers with `serve`.
let service: CloudPerformer = async () => {
  throw new Error('no answers scripted')
}

function serve(answers: Record<string, Answer[]>) {
  const calls: string[] = []
  service = async (request: PerformerRequest) => {
    const key = `${request.method} ${request.path}`
    calls.push(key)
    const next = answers[key]?.shift()
    if (!next) throw new Error(`unexpected ${key}`)
    if (next instanceof Error) throw next
    return next
  }
  return calls
}

let connection: CloudConnection
let account: CloudAccount
beforeEach(() => {
  connection = createCloudConnection({ performer: (request) => service(request) })
  account = createCloudAccount({ client: createCloudClient(connection.call), coordinator: connection.coordinator })
})
afterEach(() => {
  account.dispose()
})
const getCloudAccount = () => account.state()

describe('check_cloud_account', () => {
  it.each<[string, Record<string, Answer[]>, Partial<CloudAccountState>]>([
    ['signed in', { 'GET /config': [reply(200, { enabled: true })], 'GET /session': [reply(200, signedIn())] }, { status: 'signedIn', user: USER, error: '' }],
    ['signed out', { 'GET /config': [reply(200, { enabled: true })], 'GET /session': [reply(200, { user: null, organizations: [] })] }, { status: 'signedOut', user: null }],
    ['not configured', { 'GET /config': [reply(200, { enabled: false })] }, { status: 'unconfigured' }],
    ['a config of the wrong shape', { 'GET /config': [reply(200, { enabled: 'yes' })] }, { status: 'offline', error: 'invalid_cloud_config' }],
    ['a refused config', { 'GET /config': [reply(403, {})] }, { status: 'offline', error: 'cloud_config_unavailable' }],
    ['no network', { 'GET /config': [new CloudError(0, 'network')] }, { status: 'offline', error: 'network' }],
    ['a 401 session', { 'GET /config': [reply(200, { enabled: true })], 'GET /session': [reply(401, { code: 'unauthorized' })] }, { status: 'signedOut', error: 'unauthorized' }],
    ['a malformed session', { 'GET /config': [reply(200, { enabled: true })], 'GET /session': [reply(200, { user: { id: 1 }, organizations: [] })] }, { status: 'offline', error: 'invalid_cloud_session' }],
  ])('%s', async (_name, answers, expected) => {
    serve(answers)
    await account.check_cloud_account()
    expect(getCloudAccount()).toMatchObject(expected)
  })

  it('keeps the status and shows only the code for a refusal after a successful check', async () => {
    serve({ 'GET /config': [reply(200, { enabled: true }), reply(200, { enabled: true })], 'GET /session': [reply(200, signedIn()), reply(400, { code: 'bad_request' })] })
    await account.check_cloud_account()
    await account.check_cloud_account()
    expect(getCloudAccount()).toMatchObject({ status: 'signedIn', user: USER, error: 'bad_request' })
  })

  it('shares a check in flight', async () => {
    const calls = serve({ 'GET /config': [reply(200, { enabled: true })], 'GET /session': [reply(200, signedIn())] })
    await Promise.all([account.check_cloud_account(), account.check_cloud_account()])
    expect(calls).toEqual(['GET /config', 'GET /session'])
  })
})

describe('the account through sign-in and sign-out', () => {
  it('follows an accepted sign-in, then a sign-out, and goes offline when a sign-out fails for want of a network', async () => {
    const seen: string[] = []
    account.set_account_auto_check({ auto: false })
    const stop = account.subscribe_cloud_account((state) => seen.push(state.status))
    expect(getCloudAccount().status).toBe('signedOut')
    account.accept_cloud_session(signedIn())
    expect(getCloudAccount()).toMatchObject({ status: 'signedIn', user: USER })
    serve({ 'DELETE /session': [reply(200, { ok: true }), new CloudError(0, 'network')] })
    await account.sign_out_cloud()
    expect(getCloudAccount()).toMatchObject({ status: 'signedOut', user: null })
    account.accept_cloud_session(signedIn())
    await expect(account.sign_out_cloud()).rejects.toMatchObject({ code: 'network' })
    expect(getCloudAccount()).toMatchObject({ status: 'offline', user: USER, error: 'network' })
    expect(() => account.accept_cloud_session({ user: 'x', organizations: [] })).toThrow(CloudError)
    expect(seen).toEqual(['signedIn', 'checking', 'signedOut', 'signedIn', 'checking', 'offline'])
    stop()
  })

  it('re-checks after a change from another page once a check has run', async () => {
    serve({ 'GET /config': [reply(200, { enabled: true }), reply(200, { enabled: true })], 'GET /session': [reply(200, signedIn()), reply(200, { user: null, organizations: [] })] })
    account.set_account_auto_check({ auto: false })
    await account.check_cloud_account()
    connection.coordinator.invalidateRemote(false)
    expect(getCloudAccount().status).toBe('checking')
    await vi.waitFor(() => expect(getCloudAccount().status).toBe('signedOut'))
  })
})

describe('install_desktop_cloud', () => {
  const hostRecord: CloudSessionState = { epoch: 1, state: 'signedOut', userId: null, expectedUserId: null, remembered: false, storage: 'none', jarExpiresAt: null, busy: false }
  function bridge() {
    const commands: string[] = []
    const paths: string[] = []
    const self = { record: hostRecord }
    const b = {
      invoke: vi.fn(async (command: string, input?: { path?: string }) => {
        commands.push(command)
        if (command === 'cloud_session') return self.record
        if (command === 'cloud_request') {
          paths.push(input?.path ?? '')
          const body = input?.path === '/config' ? { enabled: true } : signedIn()
          return { ok: true, value: { status: 200, body, epoch: 2, session: { ...hostRecord, epoch: 2, state: 'signedIn', userId: 'u1', remembered: true } } }
        }
        throw new Error(command)
      }),
      listen: vi.fn(async () => async () => {}),
    } as unknown as DesktopBridge
    return Object.assign(self, { b, commands, paths })
  }

  it.each<[string, (() => Promise<{ userId: string } | null>) | undefined, boolean]>([
    ['without a binding sends nothing until started', undefined, false],
    ['with an unreadable binding sends nothing until started', () => Promise.reject(new Error('damaged')), false],
    ['with a binding of a signed-out host record sends nothing until started', () => Promise.resolve({ userId: 'u1' }), false],
  ])('%s', async (_name, readStoredBinding, _resumes) => {
    const host = bridge()
    const port = await install_desktop_cloud(host.b, readStoredBinding ? { readStoredBinding } : {})
    expect(port.account.state().status).toBe('signedOut')
    expect(host.paths).toEqual([])
    // Start-up's start: the first request loads the stored sign-in, which moves the host's record.
    port.start()
    await vi.waitFor(() => expect(port.account.state().status).toBe('signedIn'))
    expect([...new Set(host.paths)]).toEqual(['/config', '/session'])
    port.dispose()
  })

  it('with a remembered host record of the binding’s account checks at once', async () => {
    const host = bridge()
    host.record = { ...hostRecord, state: 'signedIn', userId: 'u1', remembered: true }
    const port = await install_desktop_cloud(host.b, { readStoredBinding: () => Promise.resolve({ userId: 'u1' }) })
    await vi.waitFor(() => expect(port.account.state().status).toBe('signedIn'))
    port.dispose()
  })
})
