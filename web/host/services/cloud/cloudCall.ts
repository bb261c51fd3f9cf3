// The one way the page reaches the cloud. Interim form until the cloud transport lands: it hands the call to
// the installed performer and turns a refused reply into a CloudError.
import { CloudError } from './cloudError'

export interface CloudCallOptions {
  method?: string
  body?: unknown
  organization?: string
  signal?: AbortSignal
}

export interface PerformerRequest {
  method: string
  path: string
  body: unknown
  organization: string | undefined
  signal: AbortSignal | undefined
  expectedActor: string | null
}

export interface PerformerReply {
  status: number
  ok: boolean
  data: unknown
  retryAfter: string | null
}

export type CloudPerformer = (request: PerformerRequest) => Promise<PerformerReply>

let performer: CloudPerformer | null = null

export function set_cloud_performer(next: CloudPerformer | null): void {
  performer = next
}

export async function cloud_call(path: string, options: CloudCallOptions = {}): Promise<unknown> {
  if (performer === null) throw new CloudError(0, 'network')
  const reply = await performer({ method: options.method ?? 'GET', path, body: options.body, organization: options.organization, signal: options.signal, expectedActor: null })
  if (reply.ok) return reply.data
  const data = reply.data
  const code = typeof data === 'object' && data !== null && typeof (data as { code?: unknown }).code === 'string' ? (data as { code: string }).code : 'request_failed'
  throw new CloudError(reply.status, code)
}
