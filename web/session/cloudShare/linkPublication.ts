// One publication of a view link. The request is prepared once and resent unchanged until the service
// answers, so that a retry after a lost reply can only find the link it already made (same client key and
// token), never create a second one.
import { CloudError } from '../../host/contract/cloudError'
import type { SharePasswordProof } from './sharePasswordProof'
import type { SharedPlanSnapshot } from './sharedPlan'
import { check_share_url } from './shareUrl'

export interface ShareCreateRequest {
  expectedActorId: string
  clientKey: string
  token: string
  snapshot: SharedPlanSnapshot
  expiryDays: number
  password?: SharePasswordProof
}

export interface PublishedLink {
  /** The checked view link, or null when the link exists but its address cannot be recovered. */
  url: string | null
}

export class LinkPublication {
  private prepared: ShareCreateRequest | null = null

  constructor(
    private readonly send: (request: ShareCreateRequest) => Promise<unknown>,
    private readonly origin: string,
    private readonly desktop: boolean,
  ) {}

  /** A request was sent whose outcome is not known yet; closing now may leave a link behind. */
  get pending(): boolean {
    return this.prepared !== null
  }

  async publish(prepare: () => Promise<ShareCreateRequest>): Promise<PublishedLink> {
    this.prepared ??= await prepare()
    let reply: unknown
    try {
      reply = await this.send(this.prepared)
    } catch (error) {
      // A refusal means nothing was made; any other failure may have made the link, so it is kept to resend.
      if (error instanceof CloudError && ((error.status >= 400 && error.status <= 499) || error.code === 'share_password_unavailable')) this.prepared = null
      throw error
    }
    // The service answered: the link exists whatever its reply says, and the list shows it.
    this.prepared = null
    const url = typeof reply === 'object' && reply !== null ? (reply as { url?: unknown }).url : undefined
    if (url === undefined || url === null) return { url: null }
    return { url: check_share_url(url, this.origin, this.desktop) }
  }
}
