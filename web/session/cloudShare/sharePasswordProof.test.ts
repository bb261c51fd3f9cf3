import { pbkdf2Sync } from 'node:crypto'
import { describe, expect, it } from 'vitest'
import { base64url, base64url_decode } from '../../engine/workspace/base64'
import { share_password_proof } from './sharePasswordProof'
import { check_share_url } from './shareUrl'
import { INVALID_PROTECTION, INVALID_SHARE_URL, PASSWORD_LENGTH_RULE } from './shareTexts'

const SALT = base64url(Uint8Array.from({ length: 16 }, (_, i) => i))
const PARAMETERS = { algorithm: 'PBKDF2-SHA256' as const, version: '6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e', iterations: 600_000, salt: SALT }

describe('share_password_proof', () => {
  it.each(['correct horse battery', 'пароль-ключ ✓ 8+', 'x'.repeat(128)])('proves %j as PBKDF2-SHA-256 over its UTF-8', async (password) => {
    const expected = pbkdf2Sync(Buffer.from(password, 'utf8'), Buffer.from(base64url_decode(SALT)!), 600_000, 32, 'sha256').toString('base64url')
    expect(await share_password_proof(password, PARAMETERS)).toEqual({ ...PARAMETERS, proof: expected })
  })

  it('makes new parameters: a random version and 16 random salt bytes', async () => {
    const [a, b] = await Promise.all([share_password_proof('long enough'), share_password_proof('long enough')])
    expect(a.version).toMatch(/^[0-9a-f-]{36}$/)
    expect(base64url_decode(a.salt)).toHaveLength(16)
    expect(a.proof).toMatch(/^[A-Za-z0-9_-]{43}$/)
    expect(a.salt).not.toBe(b.salt)
    expect(a.proof).not.toBe(b.proof)
  })

  it.each([
    { name: '7 characters', password: '1234567' },
    { name: '9 spaces', password: ' '.repeat(9) },
    { name: '129 characters', password: 'x'.repeat(129) },
  ])('refuses a password of $name before anything is derived', async ({ password }) => {
    await expect(share_password_proof(password)).rejects.toMatchObject({ message: PASSWORD_LENGTH_RULE, values: { p0: 8, p1: 128 } })
  })

  it.each([
    { name: 'another algorithm', change: { algorithm: 'PBKDF2-SHA1' } },
    { name: 'a version that is no UUID', change: { version: 'v1' } },
    { name: 'other iterations', change: { iterations: 100_000 } },
    { name: 'a 15-byte salt', change: { salt: base64url(new Uint8Array(15)) } },
    { name: 'a padded salt', change: { salt: SALT + '==' } },
    { name: 'a salt with unused bits set', change: { salt: SALT.slice(0, -1) + 'x' } },
  ])('refuses existing parameters with $name', async ({ change }) => {
    await expect(share_password_proof('long enough', { ...PARAMETERS, ...change } as typeof PARAMETERS)).rejects.toThrow(INVALID_PROTECTION)
  })
})

describe('the reply URL of a new link', () => {
  const ORIGIN = 'https://stowra.app'
  const TOKEN = 'A'.repeat(21) + '_-' + 'z9'.repeat(10)
  it.each([
    { name: 'a view link of the service', url: `${ORIGIN}/view/#${TOKEN}`, ok: true },
    { name: 'a query', url: `${ORIGIN}/view/?a=1#${TOKEN}`, ok: false },
    { name: 'an empty query', url: `${ORIGIN}/view/?#${TOKEN}`, ok: false },
    { name: 'a fragment of 42 characters', url: `${ORIGIN}/view/#${TOKEN.slice(1)}`, ok: false },
    { name: 'a fragment of 44 characters', url: `${ORIGIN}/view/#${TOKEN}A`, ok: false },
    { name: 'a user name', url: `https://user@stowra.app/view/#${TOKEN}`, ok: false },
    { name: 'another origin', url: `https://stowra.app.evil.example/view/#${TOKEN}`, ok: false },
    { name: 'plain http', url: `http://stowra.app/view/#${TOKEN}`, ok: false },
    { name: 'another path', url: `${ORIGIN}/view/x#${TOKEN}`, ok: false },
    { name: 'no URL at all', url: 'view', ok: false },
  ])('$name: accepted $ok', ({ url, ok }) => {
    if (ok) expect(check_share_url(url, ORIGIN, true)).toBe(url)
    else expect(() => check_share_url(url, ORIGIN, true)).toThrow(INVALID_SHARE_URL)
  })
})
