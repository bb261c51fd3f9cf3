import { describe, expect, it } from 'vitest'
import { createCloudConnection, type PerformerReply, type PerformerRequest } from '../../host/services/cloud/cloudCall'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import { projectWithPlan } from '../../tests/workspace/fixtures'
import type { LinkRequest } from './planLinksDialog'

const ORG = '0b7c3a52-7d4e-4c1a-9f3e-2a6b8c9d0e1f'
const ACTOR = '5d1f7c2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f'
const ORIGIN = 'https://view.example'
const LINK_ID = '9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d'
const link = (id: string, revokedAt?: string) => ({ id, title: 'Truck 1', createdAt: '2026-01-01T00:00:00Z', expiresAt: '2999-01-01T00:00:00Z', viewCount: 2, passwordProtected: false, ...(revokedAt ? { revokedAt } : {}) })
const reply = (status: number, data: unknown): PerformerReply => ({ status, ok: status < 300, data, retryAfter: null })
type Answer = PerformerReply | Error

// The real store, cloud slice, client and cloud connection; only the service's answers are scripted, per route.
function dialogWith(answers: Record<string, Answer[]>) {
  const sent: PerformerRequest[] = []
  const connection = createCloudConnection({
    performer: async (request) => {
      sent.push(request)
      const next = answers[`${request.method} ${request.path.split('?')[0]}`]?.shift()
      if (!next) throw new Error(`unexpected ${request.method} ${request.path}`)
      if (next instanceof Error) throw next
      return next
    },
  })
  const store = testStore(new FakeRecoveryStore(), { cloud: { port: null, page: null, storage: null, online: () => true, connection } })
  const { project, plan } = projectWithPlan()
  const request: LinkRequest = { actorId: ACTOR, project, plan, branding: undefined, includeNotes: false, language: 'en', password: null, expiryDays: 30 }
  return { store, sent, request, state: () => store.getState().cloud.links }
}

describe('the plan links dialog in the store', () => {
  it('lists the links, shows earlier ones merged by id, and forgets all of it when closed', async () => {
    const r = dialogWith({
      'GET /share': [reply(200, { shares: [link('a'), link('b')], nextBefore: { createdAt: '2026-01-01T00:00:00Z', id: 'b' } }), reply(200, { shares: [link('b', '2026-02-01T00:00:00Z'), link('c')], nextBefore: null })],
    })
    await r.store.cloud.links.open(ORG, ORIGIN)
    expect(r.state()).toMatchObject({ organization: ORG, loaded: true, busy: false, line: null, nextBefore: { id: 'b' } })
    await r.store.cloud.links.show_earlier()
    expect(r.state().links.map((l) => [l.id, l.revokedAt ?? null])).toEqual([['a', null], ['b', '2026-02-01T00:00:00Z'], ['c', null]])
    expect(r.sent[1]!.path).toBe('/share?beforeAt=2026-01-01T00%3A00%3A00Z&beforeId=b')
    r.store.cloud.links.close()
    expect(r.state()).toMatchObject({ organization: null, links: [], loaded: false })
  })

  it('creates a link, says so and lists it', async () => {
    const r = dialogWith({
      'GET /share': [reply(200, { shares: [] }), reply(200, { shares: [link(LINK_ID)] })],
      'POST /share': [reply(200, { url: `${ORIGIN}/view/#${'A'.repeat(43)}` })],
    })
    await r.store.cloud.links.open(ORG, ORIGIN)
    await r.store.cloud.links.create(r.request)
    expect(r.state()).toMatchObject({ line: { kind: 'created' }, created: { url: `${ORIGIN}/view/#${'A'.repeat(43)}`, password: null }, pending: false, busy: false })
    expect(r.state().links.map((l) => l.id)).toEqual([LINK_ID])
    expect(r.sent[1]).toMatchObject({ method: 'POST', organization: ORG, body: { expectedActorId: ACTOR, expiryDays: 30 } })
    // A changed option drops the message of the last operation, but the link made stays to be copied.
    r.store.cloud.links.dismiss_line()
    expect(r.state()).toMatchObject({ line: null, created: { url: `${ORIGIN}/view/#${'A'.repeat(43)}` } })
  })

  it('a publication whose outcome is unknown stays pending and is resent unchanged', async () => {
    const r = dialogWith({
      'GET /share': [reply(200, { shares: [] }), reply(200, { shares: [link(LINK_ID)] })],
      'POST /share': [reply(503, { code: 'unavailable' }), reply(200, { url: null })],
    })
    await r.store.cloud.links.open(ORG, ORIGIN)
    await r.store.cloud.links.create(r.request)
    expect(r.state()).toMatchObject({ pending: true, busy: false, line: { kind: 'failed', error: { status: 503 } } })
    await r.store.cloud.links.create(r.request)
    const [first, second] = r.sent.filter((s) => s.method === 'POST').map((s) => s.body as { clientKey: string; token: string })
    expect(second).toEqual(first)
    expect(r.state()).toMatchObject({ pending: false, line: { kind: 'noAddress' } })
  })

  it('revokes a link and reads the list again', async () => {
    const r = dialogWith({
      'GET /share': [reply(200, { shares: [link(LINK_ID)] }), reply(200, { shares: [link(LINK_ID, '2026-03-01T00:00:00Z')] })],
      [`DELETE /share/${LINK_ID}`]: [reply(200, {})],
    })
    await r.store.cloud.links.open(ORG, ORIGIN)
    await r.store.cloud.links.revoke(LINK_ID, ACTOR)
    expect(r.sent[1]).toMatchObject({ method: 'DELETE', body: { expectedActorId: ACTOR } })
    expect(r.state()).toMatchObject({ line: { kind: 'revoked' }, busy: false, links: [{ id: LINK_ID, revokedAt: '2026-03-01T00:00:00Z' }] })
  })

  it('a refused revocation is said and changes nothing listed', async () => {
    const r = dialogWith({
      'GET /share': [reply(200, { shares: [link(LINK_ID)] })],
      [`DELETE /share/${LINK_ID}`]: [reply(429, { code: 'quota_daily' })],
    })
    await r.store.cloud.links.open(ORG, ORIGIN)
    await r.store.cloud.links.revoke(LINK_ID, ACTOR)
    expect(r.state()).toMatchObject({ line: { kind: 'failed', error: { status: 429, code: 'quota_daily' } }, busy: false, links: [{ id: LINK_ID }] })
  })

  it('a reply that arrives after the dialog closed lands nowhere', async () => {
    const r = dialogWith({ 'GET /share': [reply(200, { shares: [link(LINK_ID)] })] })
    const opening = r.store.cloud.links.open(ORG, ORIGIN)
    r.store.cloud.links.close()
    await opening
    expect(r.state()).toMatchObject({ organization: null, links: [], busy: false })
  })
})
