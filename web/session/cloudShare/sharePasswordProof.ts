// The proof that protects a view link: PBKDF2-SHA-256 of the link password. Only the proof and its
// parameters are sent; the password itself never leaves this page.
import { base64url, base64url_decode } from '../../engine/workspace/base64'
import { INVALID_PROTECTION, PASSWORD_LENGTH_RULE } from './shareTexts'

export interface SharePasswordProof {
  algorithm: 'PBKDF2-SHA256'
  version: string
  iterations: number
  salt: string
  proof: string
}

export const SHARE_PASSWORD_MIN = 8
export const SHARE_PASSWORD_MAX = 128
const ITERATIONS = 600_000
const SALT_BYTES = 16
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i

/** A refusal whose message is a dictionary key, with the values of its placeholders. */
export class ShareError extends Error {
  override name = 'ShareError'
  constructor(
    message: string,
    readonly values: Record<string, string | number> = {},
  ) {
    super(message)
  }
}

export function check_share_password(password: unknown): asserts password is string {
  if (typeof password !== 'string' || password.length < SHARE_PASSWORD_MIN || password.length > SHARE_PASSWORD_MAX || password.trim() === '') {
    throw new ShareError(PASSWORD_LENGTH_RULE, { p0: SHARE_PASSWORD_MIN, p1: SHARE_PASSWORD_MAX })
  }
}

function checkedSalt(existing: Pick<SharePasswordProof, 'algorithm' | 'version' | 'iterations' | 'salt'>): Uint8Array {
  const salt = typeof existing.salt === 'string' && existing.salt.length <= 64 ? base64url_decode(existing.salt) : null
  const sound = existing.algorithm === 'PBKDF2-SHA256' && typeof existing.version === 'string' && UUID.test(existing.version) && existing.iterations === ITERATIONS
  if (!sound || salt === null || salt.length !== SALT_BYTES) throw new ShareError(INVALID_PROTECTION)
  return salt
}

/** The proof of a password: new parameters, or those of `existing` (to prove the same password again). */
export async function share_password_proof(password: string, existing?: Pick<SharePasswordProof, 'algorithm' | 'version' | 'iterations' | 'salt'>): Promise<SharePasswordProof> {
  check_share_password(password)
  const parameters = existing ?? {
    algorithm: 'PBKDF2-SHA256' as const,
    version: globalThis.crypto.randomUUID(),
    iterations: ITERATIONS,
    salt: base64url(globalThis.crypto.getRandomValues(new Uint8Array(SALT_BYTES))),
  }
  const salt = checkedSalt(parameters)
  const subtle = globalThis.crypto.subtle
  const base = await subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveBits'])
  const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations: ITERATIONS }, base, 256)
  return { algorithm: 'PBKDF2-SHA256', version: parameters.version, iterations: ITERATIONS, salt: parameters.salt, proof: base64url(new Uint8Array(bits)) }
}
