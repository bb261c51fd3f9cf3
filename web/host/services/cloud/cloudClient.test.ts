import { describe, expect, it } from 'vitest'
import { cloudApi, routeKeys, type CloudRouteKey } from '../../contract/cloudApi'
import type { CloudCallOptions } from './cloudCall'
import { checked_reply, createCloudClient } from './cloudClient'
import { CloudError } from '../../contract/cloudError'

const UUID = '0b7c3a52-7d4e-4c1a-9f3e-2a6b8c9d0e1f'
const session = { user: { id: 'u1', email: 'a@b.example' }, organizations: [{ id: 'o1', name: 'Team', role: 'editor' }] }

describe('the cloud request map', () => {
  it('names every rule of the route table, in its order', () => expect(Object.keys(cloudApi)).toEqual(routeKeys()))
})

describe('a reply is believed only in its route’s shape', () => {
  it.each<{ name: string; route: CloudRouteKey; reply: unknown; fails?: string }>([
    { name: 'a saved version', route: 'PUT /workspace', reply: { version: 8, updatedAt: 'x' } },
    { name: 'a save answered with a JSON string', route: 'PUT /workspace', reply: 'saved', fails: 'unavailable' },
    { name: 'a save whose version is a word', route: 'PUT /workspace', reply: { version: 'seven' }, fails: 'unavailable' },
    { name: 'a save without a version', route: 'PUT /workspace', reply: {}, fails: 'unavailable' },
    { name: 'a save answering version 0, which nothing saved', route: 'PUT /workspace', reply: { version: 0 }, fails: 'unavailable' },
    { name: 'a save with a fractional version', route: 'PUT /workspace', reply: { version: 1.5 }, fails: 'unavailable' },
    { name: 'the empty cloud copy', route: 'GET /workspace', reply: { version: 0, document: null } },
    { name: 'a copy with a negative version', route: 'GET /workspace', reply: { version: -1, document: null }, fails: 'unavailable' },
    { name: 'a status without a version', route: 'GET /workspace/status', reply: { updatedAt: null }, fails: 'unavailable' },
    { name: 'a configuration', route: 'GET /config', reply: { enabled: true, maxWorkspaceBytes: 100 } },
    { name: 'a configuration whose switch is a word', route: 'GET /config', reply: { enabled: 'yes' }, fails: 'invalid_cloud_config' },
    { name: 'a session', route: 'GET /session', reply: session },
    { name: 'a session whose user id is a number', route: 'GET /session', reply: { user: { id: 1, email: 'x' }, organizations: [] }, fails: 'invalid_cloud_session' },
    { name: 'a session with an unknown role', route: 'GET /session', reply: { user: null, organizations: [{ id: 'o', name: 'n', role: 'admin' }] }, fails: 'invalid_cloud_session' },
    { name: 'a sign-in that waits for the e-mail', route: 'POST /session', reply: { confirmationRequired: true } },
    { name: 'a sign-in answered with nothing', route: 'POST /session', reply: null, fails: 'invalid_cloud_session' },
    { name: 'no personal space yet', route: 'GET /personal-space', reply: { space: null } },
    { name: 'a personal space that is not a UUID', route: 'GET /personal-space', reply: { space: { organization: 'x', role: 'owner' } }, fails: 'invalid_personal_space' },
    { name: 'a personal space of another role', route: 'POST /personal-space', reply: { space: { organization: UUID, role: 'editor' } }, fails: 'invalid_personal_space' },
    { name: 'a history entry without its time', route: 'GET /history', reply: { versions: [{ version: 1 }] }, fails: 'unavailable' },
    { name: 'a link list that is not a list', route: 'GET /share', reply: { shares: 'none' }, fails: 'unavailable' },
    { name: 'a published link whose address is a number', route: 'POST /share', reply: { url: 5 }, fails: 'unavailable' },
    { name: 'a published link whose address cannot be recovered', route: 'POST /share', reply: {} },
    { name: 'an enrolment without its URI', route: 'POST /mfa/enroll', reply: { id: 'f1' }, fails: 'unavailable' },
    { name: 'an export, saved as it is', route: 'GET /workspace/export', reply: 'any JSON value' },
  ])('$name', ({ route, reply, fails }) => {
    if (fails === undefined) expect(checked_reply(route, reply)).toBe(reply)
    else expect(() => checked_reply(route, reply)).toThrow(expect.objectContaining({ status: 502, code: fails }) as unknown as CloudError)
  })
})

describe('the client', () => {
  function recording(reply: unknown) {
    const calls: { path: string; options: CloudCallOptions }[] = []
    const client = createCloudClient(async (path, options) => {
      calls.push({ path, options })
      return reply
    })
    return { client, calls }
  }

  it('puts the path parameter and the query into the path', async () => {
    const history = recording({ document: null })
    await history.client.request('GET /history/:version', { organization: 'o1', param: 7 })
    const links = recording({ shares: [] })
    await links.client.request('GET /share', { organization: 'o1', query: { beforeAt: '2026-01-01T00:00:00Z', beforeId: UUID } })
    await links.client.request('DELETE /share/:uuid', { organization: 'o1', param: UUID, body: { expectedActorId: 'u1' } })
    expect(history.calls[0]).toEqual({ path: '/history/7', options: { method: 'GET', organization: 'o1' } })
    expect(links.calls.map((c) => c.path)).toEqual([`/share?beforeAt=2026-01-01T00%3A00%3A00Z&beforeId=${UUID}`, `/share/${UUID}`])
    expect(links.calls[1]!.options).toEqual({ method: 'DELETE', organization: 'o1', body: { expectedActorId: 'u1' } })
  })

  it('fails a save the service answered 200 with a JSON string', async () => {
    const { client } = recording('"saved"')
    await expect(client.request('PUT /workspace', { organization: 'o1', body: { expectedVersion: 1, document: {} } })).rejects.toMatchObject({ status: 502, code: 'unavailable' })
  })
})
