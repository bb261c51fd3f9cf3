// The plan links as the dialog lists them: the service's records read defensively, merged page by page.
export interface ShareLink {
  id: string
  title: string
  createdAt: string
  expiresAt: string
  revokedAt?: string
  viewCount: number
  passwordProtected: boolean
}

export interface LinkPage {
  links: ShareLink[]
  nextBefore: { createdAt: string; id: string } | null
}

const text = (value: unknown): value is string => typeof value === 'string'

function linkOf(value: unknown): ShareLink | null {
  if (typeof value !== 'object' || value === null) return null
  const v = value as Record<string, unknown>
  if (!text(v.id) || !text(v.createdAt) || !text(v.expiresAt)) return null
  return {
    id: v.id,
    title: text(v.title) ? v.title : '',
    createdAt: v.createdAt,
    expiresAt: v.expiresAt,
    ...(text(v.revokedAt) ? { revokedAt: v.revokedAt } : {}),
    viewCount: typeof v.viewCount === 'number' && Number.isFinite(v.viewCount) ? v.viewCount : 0,
    passwordProtected: v.passwordProtected === true,
  }
}

export function linkPageOf(reply: unknown): LinkPage {
  const r = (typeof reply === 'object' && reply !== null ? reply : {}) as { shares?: unknown; nextBefore?: unknown }
  const links = Array.isArray(r.shares) ? r.shares.map(linkOf).filter((l): l is ShareLink => l !== null) : []
  const next = r.nextBefore as { createdAt?: unknown; id?: unknown } | undefined
  return { links, nextBefore: next && text(next.createdAt) && text(next.id) ? { createdAt: next.createdAt, id: next.id } : null }
}

/** Earlier links added to the list: a known link keeps its place and takes the newer record; new ones follow. */
export function mergeLinks(known: readonly ShareLink[], more: readonly ShareLink[]): ShareLink[] {
  const newer = new Map(more.map((link) => [link.id, link]))
  const merged = known.map((link) => newer.get(link.id) ?? link)
  const ids = new Set(known.map((link) => link.id))
  return [...merged, ...more.filter((link) => !ids.has(link.id))]
}

export type LinkState = 'revoked' | 'active' | 'expired'

export function linkState(link: ShareLink, now: number): LinkState {
  if (link.revokedAt !== undefined) return 'revoked'
  return Date.parse(link.expiresAt) > now ? 'active' : 'expired'
}
