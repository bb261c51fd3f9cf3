import { describe, expect, it } from 'vitest'
import { CloudError } from '../../host/contract/cloudError'
import { LinkPublication, type ShareCreateRequest } from './linkPublication'
import { INVALID_SHARE_URL } from './shareTexts'

const ORIGIN = 'https://stowra.app'
const TOKEN = 'T'.repeat(43)

function rig(replies: (() => unknown)[]) {
  const sent: ShareCreateRequest[] = []
  let prepared = 0
  const publication = new LinkPublication(
    async (request) => {
      sent.push(request)
      return replies.shift()!()
    },
    ORIGIN,
    true,
  )
  const prepare = async () => {
    prepared += 1
    return { expectedActorId: 'a', clientKey: crypto.randomUUID(), token: crypto.randomUUID(), snapshot: {} as never, expiryDays: 30 }
  }
  return { publication, sent, prepare, prepared: () => prepared }
}

describe('publishing a link', () => {
  it('resends exactly the same request after a failure with no answer, then forgets it', async () => {
    const r = rig([
      () => {
        throw new CloudError(0, 'network')
      },
      () => ({ url: `${ORIGIN}/view/#${TOKEN}` }),
    ])
    await expect(r.publication.publish(r.prepare)).rejects.toMatchObject({ code: 'network' })
    expect(r.publication.pending).toBe(true)
    await expect(r.publication.publish(r.prepare)).resolves.toEqual({ url: `${ORIGIN}/view/#${TOKEN}` })
    expect(r.sent[1]).toBe(r.sent[0])
    expect(r.prepared()).toBe(1)
    expect(r.publication.pending).toBe(false)
  })

  it.each([
    { name: 'a 400', error: new CloudError(400, 'invalid') },
    { name: 'a 429', error: new CloudError(429, 'quota_daily') },
    { name: 'password protection unavailable', error: new CloudError(503, 'share_password_unavailable') },
  ])('after $name prepares a new request', async ({ error }) => {
    const r = rig([
      () => {
        throw error
      },
      () => ({}),
    ])
    await expect(r.publication.publish(r.prepare)).rejects.toBe(error)
    expect(r.publication.pending).toBe(false)
    await r.publication.publish(r.prepare)
    expect(r.prepared()).toBe(2)
    expect(r.sent[1]!.clientKey).not.toBe(r.sent[0]!.clientKey)
  })

  it('a reply without a URL is a link whose address cannot be recovered; a foreign URL is refused', async () => {
    const r = rig([() => ({}), () => ({ url: `https://elsewhere.example/view/#${TOKEN}` })])
    await expect(r.publication.publish(r.prepare)).resolves.toEqual({ url: null })
    await expect(r.publication.publish(r.prepare)).rejects.toThrow(INVALID_SHARE_URL)
    expect(r.publication.pending).toBe(false)
  })
})
