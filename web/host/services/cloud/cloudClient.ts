// The typed cloud client: a call names its route as the route table does ("PUT /workspace"), the compiler
// holds its body and path parameter to the route's request, and the reply reaches the caller only once it
// has the route's shape. A reply of any other shape fails with the route's failure code, so that a caller
// can never report success for an answer it could not read.
import { cloudApi, type CloudBody, type CloudParam, type CloudReplyOf, type CloudRouteKey } from '../../contract/cloudApi'
import type { CloudCallOptions } from './cloudCall'
import { CloudError } from '../../contract/cloudError'

export type CloudRequestOptions<K extends CloudRouteKey> = {
  organization?: string | null
  signal?: AbortSignal
  /** The query pairs the route's rule allows; empty values are left out. */
  query?: Readonly<Record<string, string>>
} & (CloudBody<K> extends undefined ? { body?: undefined } : { body: CloudBody<K> }) &
  (CloudParam<K> extends undefined ? { param?: undefined } : { param: CloudParam<K> })

export interface CloudClient {
  request<K extends CloudRouteKey>(route: K, options: CloudRequestOptions<K>): Promise<CloudReplyOf<K>>
}

type Call = (path: string, options: CloudCallOptions) => Promise<unknown>

function pathOf(pattern: string, param: unknown, query: Readonly<Record<string, string>> | undefined): string {
  const path = pattern.replace(/:version|:uuid/, () => encodeURIComponent(String(param)))
  const pairs = Object.entries(query ?? {}).filter(([, value]) => value !== '')
  return pairs.length === 0 ? path : `${path}?${new URLSearchParams(pairs).toString()}`
}

/** Checks a reply against its route; the value itself is handed on, so the session's identity survives. */
export function checked_reply<K extends CloudRouteKey>(route: K, reply: unknown): CloudReplyOf<K> {
  const spec = cloudApi[route]
  if (!spec.reply.safeParse(reply).success) throw new CloudError(502, spec.invalid)
  return reply as CloudReplyOf<K>
}

export function createCloudClient(call: Call): CloudClient {
  return {
    async request(route, options) {
      const at = route.indexOf(' ')
      const method = route.slice(0, at)
      const path = pathOf(route.slice(at + 1), options.param, options.query)
      const reply = await call(path, {
        method,
        ...(options.body !== undefined ? { body: options.body } : {}),
        ...(options.organization ? { organization: options.organization } : {}),
        ...(options.signal ? { signal: options.signal } : {}),
      })
      return checked_reply(route, reply)
    },
  }
}
