// The plan links' calls over the typed client: a page of links (the newest, or those before a link), a
// publication that sends its prepared request, and the extension and revocation of one link.
import type { CloudClient } from '../../host/services/cloud/cloudClient'
import type { CloudReplyOf } from '../../host/contract/cloudApi'
import { LinkPublication } from './linkPublication'

export type LinkListReply = CloudReplyOf<'GET /share'>

export interface PlanLinks {
  list(organization: string, before?: { createdAt: string; id: string } | null): Promise<LinkListReply>
  /** A publication for one dialog: it keeps its prepared request until the service answered. */
  publication(organization: string, origin: string): LinkPublication
  extend(organization: string, id: string, actorId: string, expiryDays: number): Promise<unknown>
  revoke(organization: string, id: string, actorId: string): Promise<unknown>
}

export function createPlanLinks(client: CloudClient): PlanLinks {
  return {
    list: (organization, before) => client.request('GET /share', { organization, ...(before ? { query: { beforeAt: before.createdAt, beforeId: before.id } } : {}) }),
    publication: (organization, origin) => new LinkPublication((request) => client.request('POST /share', { organization, body: { ...request } }), origin, true),
    extend: (organization, id, actorId, expiryDays) => client.request('PATCH /share/:uuid', { organization, param: id, body: { expectedActorId: actorId, expiryDays } }),
    revoke: (organization, id, actorId) => client.request('DELETE /share/:uuid', { organization, param: id, body: { expectedActorId: actorId } }),
  }
}
