// The workspace file envelope: the outer record of every workspace file and recovery copy. It carries one
// snapshot either as plain JSON or encrypted with AES-256-GCM under a key derived from the user's password
// with PBKDF2-HMAC-SHA-256. The native host reads and writes the same bytes, so every constant, member order
// and the additional authenticated data are fixed.
import { write_chunks_sliced } from './slicedSha256'
import { WORKSPACE_FORMAT } from '../../generated/identity'
import { SharedLimits } from '../limits/sharedLimits'
import { isPlainObject } from '../core/textRules'
import { json_nesting_exceeds } from '../core/jsonNesting'
import { base64_decode_strict, base64_encode } from './base64'
import { compact_json, exceeds_utf8 } from './compactJson'
import { fail, FILE_DAMAGED, WorkspaceError, FILE_TOO_LARGE, KEY_NEEDS_PASSWORD, PASSWORD_RULE, SNAPSHOT_TOO_LARGE, VERSION_UNSUPPORTED, WRONG_PASSWORD } from './messages'
import { snapshot_text } from './snapshotText'
import { scrub_validated_snapshot, validate_snapshot, type WorkspaceSnapshot } from './snapshot'
import { clean_snapshot_names } from './storedNames'

export const ENVELOPE_FORMAT = WORKSPACE_FORMAT
export const MAX_ENVELOPE_BYTES = SharedLimits.workspaceFileBytes
export const MAX_SNAPSHOT_BYTES = SharedLimits.workspacePayloadBytes
export const KDF_ITERATIONS = SharedLimits.kdfIterations
const TAG_BYTES = 16
const SALT_BYTES = 16
const IV_BYTES = 12

export interface EncryptionRecord {
  algorithm: 'AES-GCM'
  kdf: 'PBKDF2'
  hash: 'SHA-256'
  iterations: number
  salt: string
  iv: string
}

export type WorkspaceEnvelope =
  | { format: typeof ENVELOPE_FORMAT; schemaVersion: 1; includesSecrets: false; encryption: null; data: Record<string, unknown> }
  | { format: typeof ENVELOPE_FORMAT; schemaVersion: 1; includesSecrets: boolean; encryption: EncryptionRecord; ciphertext: string }

export interface EncodeOptions {
  password?: string
  includeSecrets?: boolean
}

export interface DecodedWorkspace {
  snapshot: WorkspaceSnapshot
  encrypted: boolean
  includesSecrets: boolean
}

export interface EnvelopeHead {
  encrypted: boolean
  includesSecrets: boolean
}

const encoder = new TextEncoder()
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })

function hasExactly(value: Record<string, unknown>, keys: readonly string[]): boolean {
  const own = Object.keys(value)
  return own.length === keys.length && keys.every((k) => Object.hasOwn(value, k))
}

const PLAIN_KEYS = ['format', 'schemaVersion', 'includesSecrets', 'encryption', 'data']
const PROTECTED_KEYS = ['format', 'schemaVersion', 'includesSecrets', 'encryption', 'ciphertext']
const ENCRYPTION_KEYS = ['algorithm', 'kdf', 'hash', 'iterations', 'salt', 'iv']

function encryptionValid(value: unknown): value is EncryptionRecord {
  return (
    isPlainObject(value) &&
    hasExactly(value, ENCRYPTION_KEYS) &&
    value.algorithm === 'AES-GCM' &&
    value.kdf === 'PBKDF2' &&
    value.hash === 'SHA-256' &&
    value.iterations === KDF_ITERATIONS &&
    typeof value.salt === 'string' &&
    value.salt.length === 24 &&
    typeof value.iv === 'string' &&
    value.iv.length === 16
  )
}

/** The envelope record of a file's text, checked for its form; the snapshot inside is not checked. */
export function parse_workspace_envelope(text: string): WorkspaceEnvelope {
  if (exceeds_utf8(text, MAX_ENVELOPE_BYTES)) fail(FILE_TOO_LARGE)
  if (json_nesting_exceeds(text)) fail(FILE_DAMAGED)
  let value: unknown
  try {
    value = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text)
  } catch {
    fail(FILE_DAMAGED)
  }
  if (!isPlainObject(value)) fail(FILE_DAMAGED)
  // Only a number that is not 1 names another version; any other value is simply wrong.
  if (Object.hasOwn(value, 'schemaVersion') && typeof value.schemaVersion === 'number' && value.schemaVersion !== 1) fail(VERSION_UNSUPPORTED)
  if (value.format !== ENVELOPE_FORMAT || value.schemaVersion !== 1) fail(FILE_DAMAGED)
  if (value.encryption === null) {
    if (!hasExactly(value, PLAIN_KEYS) || value.includesSecrets !== false || !isPlainObject(value.data)) fail(FILE_DAMAGED)
  } else {
    const ciphertext = value.ciphertext
    const sound =
      hasExactly(value, PROTECTED_KEYS) &&
      typeof value.includesSecrets === 'boolean' &&
      encryptionValid(value.encryption) &&
      typeof ciphertext === 'string' &&
      ciphertext.length >= 24 &&
      ciphertext.length <= MAX_ENVELOPE_BYTES
    if (!sound) fail(FILE_DAMAGED)
  }
  return value as WorkspaceEnvelope
}

/** Whether a file is encrypted and carries the key, read from its head without a password. */
export function probe_workspace_envelope(text: string): EnvelopeHead {
  const envelope = parse_workspace_envelope(text)
  return { encrypted: envelope.encryption !== null, includesSecrets: envelope.includesSecrets }
}

/** The additional authenticated data: the envelope's head in its fixed member order, whatever the file's order. */
export function envelope_aad(includesSecrets: boolean, encryption: EncryptionRecord): Uint8Array {
  const head = {
    format: ENVELOPE_FORMAT,
    schemaVersion: 1,
    includesSecrets,
    encryption: {
      algorithm: encryption.algorithm,
      kdf: encryption.kdf,
      hash: encryption.hash,
      iterations: encryption.iterations,
      salt: encryption.salt,
      iv: encryption.iv,
    },
  }
  return encoder.encode(JSON.stringify(head))
}

/** An absent, empty, shorter than 8 or longer than 1,024 UTF-16 units password is refused. */
export function check_file_password(password: string | undefined | null): asserts password is string {
  if (typeof password !== 'string' || password.length < SharedLimits.filePasswordMinLength || password.length > SharedLimits.filePasswordMaxLength) {
    fail(PASSWORD_RULE)
  }
}

/** The AES-256-GCM key of a password and salt; it can only encrypt and decrypt and is never exported. */
export async function derive_file_key(password: string, salt: Uint8Array): Promise<CryptoKey> {
  const subtle = globalThis.crypto.subtle
  const base = await subtle.importKey('raw', encoder.encode(password), 'PBKDF2', false, ['deriveKey'])
  return subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations: KDF_ITERATIONS }, base, { name: 'AES-GCM', length: 256 }, false, [
    'encrypt',
    'decrypt',
  ])
}

/**
 * The protected envelope of a plaintext. The text is taken as it is (the snapshot rules are the caller's),
 * which lets the native interoperability tests seal records the snapshot check would refuse.
 */
export async function seal_workspace_text(plaintext: string, password: string, includesSecrets: boolean): Promise<string> {
  check_file_password(password)
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(SALT_BYTES))
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(IV_BYTES))
  const encryption: EncryptionRecord = { algorithm: 'AES-GCM', kdf: 'PBKDF2', hash: 'SHA-256', iterations: KDF_ITERATIONS, salt: base64_encode(salt), iv: base64_encode(iv) }
  const key = await derive_file_key(password, salt)
  const sealed = await globalThis.crypto.subtle.encrypt(
    { name: 'AES-GCM', iv: iv as BufferSource, additionalData: envelope_aad(includesSecrets, encryption) as BufferSource, tagLength: 128 },
    key,
    encoder.encode(plaintext),
  )
  return JSON.stringify({ format: ENVELOPE_FORMAT, schemaVersion: 1, includesSecrets, encryption, ciphertext: base64_encode(new Uint8Array(sealed)) })
}

/** The plaintext of a protected envelope, or the damaged or wrong-password message; the snapshot is not checked. */
export async function open_workspace_text(envelope: Extract<WorkspaceEnvelope, { ciphertext: string }>, password: string | undefined): Promise<string> {
  check_file_password(password)
  // The decoded size follows from the text's length: an oversized ciphertext is refused before it is decoded.
  const text = envelope.ciphertext
  const decodedLength = (text.length / 4) * 3 - (text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0)
  if (decodedLength < TAG_BYTES || decodedLength > MAX_SNAPSHOT_BYTES + TAG_BYTES) fail(FILE_DAMAGED)
  const salt = base64_decode_strict(envelope.encryption.salt)
  const iv = base64_decode_strict(envelope.encryption.iv)
  const ciphertext = base64_decode_strict(text)
  if (salt.length !== SALT_BYTES || iv.length !== IV_BYTES || ciphertext.length !== decodedLength) fail(FILE_DAMAGED)
  const key = await derive_file_key(password, salt)
  let plain: ArrayBuffer
  try {
    plain = await globalThis.crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: iv as BufferSource, additionalData: envelope_aad(envelope.includesSecrets, envelope.encryption) as BufferSource, tagLength: 128 },
      key,
      ciphertext as BufferSource,
    )
  } catch {
    fail(WRONG_PASSWORD)
  }
  try {
    return strictUtf8.decode(plain)
  } catch {
    fail(FILE_DAMAGED)
  }
}

/** The envelope text of a snapshot: plain without a password, protected with one. */
export async function encode_workspace_file(snapshot: WorkspaceSnapshot, options: EncodeOptions = {}): Promise<string> {
  const checked = validate_snapshot(snapshot)
  const includeSecrets = options.includeSecrets === true
  if (includeSecrets && (options.password === undefined || options.password === '')) fail(KEY_NEEDS_PASSWORD)
  // The sizes are summed from the text's parts: scanning tens of megabytes again would stall the page.
  const { text, bytes, utf8, utf8Chunks } = includeSecrets ? snapshot_text(checked) : scrub_validated_snapshot(checked)
  if (bytes > MAX_SNAPSHOT_BYTES) fail(SNAPSHOT_TOO_LARGE)
  if (options.password === undefined) {
    const head = `{"format":"${ENVELOPE_FORMAT}","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":`
    if (head.length + bytes + 1 > MAX_ENVELOPE_BYTES) fail(FILE_TOO_LARGE)
    const envelope = head + text + '}'
    lastPlain = { envelope, head, bytes, utf8, prepared: null }
    const entry = lastPlain
    // The UTF-8 the recovery commit sends is written now, a slice at a time, so the commit itself does not
    // hold the page for the tens of megabytes.
    const prepared = new Uint8Array(head.length + bytes + 1)
    prepared.set(encoder.encode(head), 0)
    const end = await write_chunks_sliced(utf8Chunks(), prepared, head.length)
    if (end !== prepared.length - 1) throw new Error('The snapshot text changed its size while it was written.')
    prepared[end] = 0x7d
    if (lastPlain === entry) entry.prepared = prepared
    return envelope
  }
  check_file_password(options.password)
  const envelope = await seal_workspace_text(text, options.password, includeSecrets && checked.personalAI.settings.apiKey !== '')
  if (exceeds_utf8(envelope, MAX_ENVELOPE_BYTES)) fail(FILE_TOO_LARGE)
  return envelope
}

// The last plain envelope encoded, so that its UTF-8 can be written from the snapshot text's remembered parts
// instead of encoding tens of megabytes again when it is sent.
let lastPlain: {
  envelope: string
  head: string
  bytes: number
  utf8: (out: Uint8Array<ArrayBuffer>, at: number) => Uint8Array
  /** The envelope's UTF-8 written ahead of the commit; handed out once. */
  prepared: Uint8Array | null
} | null = null

/** The UTF-8 of the plain envelope this module encoded last, when `envelope` is it; otherwise null. */
export function envelope_utf8(envelope: string): Uint8Array | null {
  const last = lastPlain
  if (last === null || last.envelope !== envelope) return null
  if (last.prepared !== null) {
    const prepared = last.prepared
    last.prepared = null
    return prepared
  }
  // One buffer for the whole envelope: the snapshot's tens of megabytes are written into it once.
  const out = new Uint8Array(last.head.length + last.bytes + 1)
  out.set(encoder.encode(last.head), 0)
  last.utf8(out, last.head.length)
  out[out.length - 1] = 0x7d
  return out
}

/** The snapshot of an envelope text; a failure leaves nothing changed and says only which class it is in. */
export async function decode_workspace_file(text: string, password?: string): Promise<DecodedWorkspace> {
  try {
    return await decodeWorkspaceText(text, password)
  } catch (error) {
    // Whatever else breaks while reading outside bytes (the engine's own range or type errors) is a
    // damaged file to the user, never the engine's words.
    if (error instanceof WorkspaceError) throw error
    fail(FILE_DAMAGED)
  }
}

async function decodeWorkspaceText(text: string, password?: string): Promise<DecodedWorkspace> {
  const envelope = parse_workspace_envelope(text)
  let value: unknown
  if (envelope.encryption === null) {
    const plain = envelope as Extract<WorkspaceEnvelope, { data: unknown }>
    if (exceeds_utf8(compact_json(plain.data), MAX_SNAPSHOT_BYTES)) fail(SNAPSHOT_TOO_LARGE)
    value = plain.data
  } else {
    const plaintext = await open_workspace_text(envelope as Extract<WorkspaceEnvelope, { ciphertext: string }>, password)
    if (json_nesting_exceeds(plaintext)) fail(FILE_DAMAGED)
    try {
      value = JSON.parse(plaintext)
    } catch {
      fail(FILE_DAMAGED)
    }
  }
  const snapshot = validate_snapshot(clean_snapshot_names(value))
  const includesSecrets = envelope.includesSecrets
  // A plain file never carries a key, and a protected one carries it exactly when its head says so.
  if ((snapshot.personalAI.settings.apiKey !== '') !== includesSecrets) fail(FILE_DAMAGED)
  return { snapshot: includesSecrets ? snapshot : scrub_validated_snapshot(snapshot).snapshot, encrypted: envelope.encryption !== null, includesSecrets }
}

/** Decodes a chosen file; one over the envelope limit is refused before it is read. */
export async function decode_workspace_blob(file: Blob, password?: string): Promise<DecodedWorkspace> {
  if (file.size > MAX_ENVELOPE_BYTES) fail(FILE_TOO_LARGE)
  let text: string
  try {
    text = strictUtf8.decode(await file.arrayBuffer())
  } catch {
    fail(FILE_DAMAGED)
  }
  return decode_workspace_file(text, password)
}
