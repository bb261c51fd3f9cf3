import { describe, expect, it } from 'vitest'
import { row } from '../../tests/planner/fixtures'
import { base64_decode_strict, base64_encode } from './base64'
import {
  decode_workspace_blob,
  decode_workspace_file,
  derive_file_key,
  encode_workspace_file,
  envelope_aad,
  envelope_utf8,
  MAX_ENVELOPE_BYTES,
  MAX_SNAPSHOT_BYTES,
  parse_workspace_envelope,
  probe_workspace_envelope,
  seal_workspace_text,
  type EncryptionRecord,
} from './envelope'
import { projectWithPlan, sampleSnapshot, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { append_history } from './history'
import { FILE_DAMAGED, FILE_TOO_LARGE, KEY_NEEDS_PASSWORD, PASSWORD_RULE, SNAPSHOT_TOO_LARGE, VERSION_UNSUPPORTED, WRONG_PASSWORD } from './messages'
import { validate_snapshot, type WorkspaceSnapshot } from './snapshot'

const PASSWORD = 'correct horse battery'
const KEY = 'sk-or-v1-' + 'k'.repeat(32)

function withKey(snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
  return { ...snapshot, personalAI: { ...snapshot.personalAI, settings: { ...snapshot.personalAI.settings, apiKey: KEY } } }
}

describe('round trips', () => {
  it('plain: the envelope holds the snapshot itself, keys in order, and decodes to the same snapshot', async () => {
    const snapshot = validate_snapshot(sampleSnapshot())
    const text = await encode_workspace_file(snapshot)
    expect(text.startsWith('{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":{"format":"vessora-workspace"')).toBe(true)
    expect(await decode_workspace_file(text)).toEqual({ snapshot, encrypted: false, includesSecrets: false })
    expect(await decode_workspace_file('\uFEFF' + text)).toMatchObject({ encrypted: false })
    expect(probe_workspace_envelope(text)).toEqual({ encrypted: false, includesSecrets: false })
  })

  it('plain: the key is scrubbed, and carrying it needs a password', async () => {
    const snapshot = withKey(validate_snapshot(sampleSnapshot()))
    const text = await encode_workspace_file(snapshot)
    expect(text).not.toContain(KEY)
    expect((await decode_workspace_file(text)).snapshot.personalAI.settings.apiKey).toBe('')
    await expect(encode_workspace_file(snapshot, { includeSecrets: true })).rejects.toThrow(KEY_NEEDS_PASSWORD)
  })

  it('protected: without and with the key, whatever the member order of the stored file', async () => {
    const snapshot = withKey(validate_snapshot(sampleSnapshot()))
    const sealed = await encode_workspace_file(snapshot, { password: PASSWORD })
    expect(probe_workspace_envelope(sealed)).toEqual({ encrypted: true, includesSecrets: false })
    expect(await decode_workspace_file(sealed, PASSWORD)).toEqual({ snapshot: { ...snapshot, personalAI: { ...snapshot.personalAI, settings: { ...snapshot.personalAI.settings, apiKey: '' } } }, encrypted: true, includesSecrets: false })

    const carrying = await encode_workspace_file(snapshot, { password: PASSWORD, includeSecrets: true })
    const envelope = JSON.parse(carrying)
    expect(Object.keys(envelope)).toEqual(['format', 'schemaVersion', 'includesSecrets', 'encryption', 'ciphertext'])
    const reordered = JSON.stringify({ ciphertext: envelope.ciphertext, encryption: { ...envelope.encryption }, includesSecrets: true, schemaVersion: 1, format: envelope.format })
    const decoded = await decode_workspace_file(reordered, PASSWORD)
    expect(decoded).toEqual({ snapshot, encrypted: true, includesSecrets: true })
  })

  it('writes an unpaired surrogate as U+FFFD, never as an escape the host cannot read', async () => {
    const snapshot = sampleSnapshot()
    snapshot.workspace.projects[0]!.name = 'Half \uD83D pair \uDE00 and \\ud800 typed'
    const text = await encode_workspace_file(snapshot)
    expect(text).not.toMatch(/(?<!\\)(\\\\)*\\ud[89a-f]/i)
    expect((await decode_workspace_file(text)).snapshot.workspace.projects[0]!.name).toBe('Half \uFFFD pair \uFFFD and \\ud800 typed')
  })
})

describe('passwords', async () => {
  const sealed = await seal_workspace_text('{}', PASSWORD, false)
  it.each([
    { why: 'absent', password: undefined },
    { why: 'empty', password: '' },
    { why: '7 characters', password: '1234567' },
    { why: '1,025 characters', password: 'x'.repeat(1025) },
  ])('refuses a password that is $why before any key derivation', async ({ password }) => {
    await expect(decode_workspace_file(sealed, password)).rejects.toThrow(PASSWORD_RULE)
  })

  it('accepts 1,024 characters, counted in UTF-16 units', async () => {
    const long = '😀'.repeat(512)
    const sealed = await encode_workspace_file(sampleSnapshot(), { password: long })
    expect((await decode_workspace_file(sealed, long)).encrypted).toBe(true)
    await expect(encode_workspace_file(sampleSnapshot(), { password: long + 'x' })).rejects.toThrow(PASSWORD_RULE)
  })
})

// One sealed file, changed in one place per case.
describe('a changed protected file', async () => {
  const sealed = await encode_workspace_file(withKey(sampleSnapshot()), { password: PASSWORD, includeSecrets: true })
  const envelope = JSON.parse(sealed)
  const flip = (text: string, at: number) => text.slice(0, at) + (text[at] === 'A' ? 'B' : 'A') + text.slice(at + 1)
  const recode = (text: string, change: (bytes: Uint8Array) => void) => {
    const bytes = base64_decode_strict(text)
    change(bytes)
    return base64_encode(bytes)
  }
  const cases: { why: string; change: (e: any) => void; password?: string; want: string }[] = [
    { why: 'a byte of the ciphertext', change: (e) => (e.ciphertext = recode(e.ciphertext, (b) => (b[3]! ^= 1))), want: WRONG_PASSWORD },
    { why: 'a byte of the tag', change: (e) => (e.ciphertext = recode(e.ciphertext, (b) => (b[b.length - 1]! ^= 1))), want: WRONG_PASSWORD },
    { why: 'the salt', change: (e) => (e.encryption.salt = flip(e.encryption.salt, 0)), want: WRONG_PASSWORD },
    { why: 'the IV', change: (e) => (e.encryption.iv = flip(e.encryption.iv, 0)), want: WRONG_PASSWORD },
    { why: 'includesSecrets, which the header authenticates', change: (e) => (e.includesSecrets = false), want: WRONG_PASSWORD },
    { why: 'nothing, but the password is wrong', change: () => {}, password: 'wrong password!', want: WRONG_PASSWORD },
    { why: 'the iteration count', change: (e) => (e.encryption.iterations = 100000), want: FILE_DAMAGED },
    { why: 'a salt with padding bits set', change: (e) => (e.encryption.salt = e.encryption.salt.slice(0, 21) + 'B==') , want: FILE_DAMAGED },
    { why: 'a salt of 23 characters', change: (e) => (e.encryption.salt = e.encryption.salt.slice(1)), want: FILE_DAMAGED },
    { why: 'a ciphertext that is not canonical base64', change: (e) => (e.ciphertext = e.ciphertext.slice(0, 20) + ' ' + e.ciphertext.slice(21)), want: FILE_DAMAGED },
    { why: 'a ciphertext of 20 characters', change: (e) => (e.ciphertext = e.ciphertext.slice(0, 20)), want: FILE_DAMAGED },
    { why: 'an extra member', change: (e) => (e.comment = 'hi'), want: FILE_DAMAGED },
    { why: 'schemaVersion 2, however wrong the rest', change: (e) => ((e.schemaVersion = 2), (e.format = 'other'), delete e.ciphertext), want: VERSION_UNSUPPORTED },
    { why: 'schemaVersion "1" as text', change: (e) => (e.schemaVersion = '1'), want: FILE_DAMAGED },
  ]
  it.each(cases)('$why', async ({ change, password, want }) => {
    const copy = structuredClone(envelope)
    change(copy)
    await expect(decode_workspace_file(JSON.stringify(copy), password ?? PASSWORD)).rejects.toThrow(want)
  })
})

describe('refused contents', () => {
  async function sealBytes(plaintext: Uint8Array, includesSecrets: boolean): Promise<string> {
    const salt = crypto.getRandomValues(new Uint8Array(16))
    const iv = crypto.getRandomValues(new Uint8Array(12))
    const encryption: EncryptionRecord = { algorithm: 'AES-GCM', kdf: 'PBKDF2', hash: 'SHA-256', iterations: 600000, salt: base64_encode(salt), iv: base64_encode(iv) }
    const key = await derive_file_key(PASSWORD, salt)
    const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: envelope_aad(includesSecrets, encryption) as BufferSource }, key, plaintext as BufferSource)
    return JSON.stringify({ format: 'vessora-workspace-file', schemaVersion: 1, includesSecrets, encryption, ciphertext: base64_encode(new Uint8Array(sealed)) })
  }
  const snapshotText = JSON.stringify(sampleSnapshot())
  it.each([
    { why: 'plaintext that is not UTF-8', file: () => sealBytes(new Uint8Array([0x7b, 0xff, 0x7d]), false) },
    { why: 'plaintext that is not JSON', file: () => seal_workspace_text('not json', PASSWORD, false) },
    { why: 'a head that promises a key the snapshot lacks', file: () => seal_workspace_text(snapshotText, PASSWORD, true) },
    { why: 'a key the head does not announce', file: () => seal_workspace_text(JSON.stringify(withKey(sampleSnapshot())), PASSWORD, false) },
    { why: 'plaintext nested 100,000 levels deep', file: () => seal_workspace_text(`{"a":${'['.repeat(100_000)}${']'.repeat(100_000)}}`, PASSWORD, false) },
  ])('$why is damaged', async ({ file }) => {
    await expect(decode_workspace_file(await file(), PASSWORD)).rejects.toThrow(FILE_DAMAGED)
  })

  it.each([
    { why: 'a plain file with a key', text: () => `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":${JSON.stringify(withKey(sampleSnapshot()))}}` },
    ...[{ k: KEY }, [KEY], 12345].map((apiKey) => ({
      why: `a plain file with the key as ${JSON.stringify(apiKey)}`,
      text: () => {
        const snapshot = sampleSnapshot()
        const data = { ...snapshot, personalAI: { ...snapshot.personalAI, settings: { ...snapshot.personalAI.settings, apiKey } } }
        return `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":${JSON.stringify(data)}}`
      },
    })),
    { why: 'a plain file claiming secrets', text: () => `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":true,"encryption":null,"data":${snapshotText}}` },
    { why: 'a plain file with a comment', text: () => `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":${snapshotText},"comment":1}` },
    { why: 'a syntax error', text: () => '{"format":' },
    { why: 'data nested 100,000 levels deep', text: () => `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":${'{"a":'.repeat(100_000)}1${'}'.repeat(100_000)}}` },
    { why: 'data as a string', text: () => `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":${JSON.stringify(snapshotText)}}` },
  ])('$why is damaged', async ({ text }) => {
    await expect(decode_workspace_file(text())).rejects.toThrow(FILE_DAMAGED)
  })
})

describe('size limits', () => {
  const plain = `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":${JSON.stringify(sampleSnapshot())}}`

  it('accepts an envelope text of exactly 78,643,200 bytes and refuses one byte more, also in multi-byte text', async () => {
    const exact = plain + ' '.repeat(MAX_ENVELOPE_BYTES - plain.length)
    expect((await decode_workspace_file(exact)).encrypted).toBe(false)
    await expect(decode_workspace_file(exact + ' ')).rejects.toThrow(FILE_TOO_LARGE)
    const wide = plain.slice(0, -1) + `,"pad":"${'ж'.repeat(MAX_ENVELOPE_BYTES / 2)}"}`
    expect(wide.length).toBeLessThan(MAX_ENVELOPE_BYTES)
    expect(() => parse_workspace_envelope(wide)).toThrow(FILE_TOO_LARGE)
  })

  it('accepts a snapshot of exactly 52,428,800 bytes and refuses one byte more', async () => {
    const snapshot = sampleSnapshot()
    const filler = (i: number, note: number) => row(`c${i}`, { note: 'n'.repeat(note) })
    // Rows of 20,000-character notes, then one row whose note makes the compact text exactly the limit.
    let size = JSON.stringify(snapshot).length
    const rows = snapshot.workspace.catalog
    const overhead = (i: number) => JSON.stringify(filler(i, 0)).length + (i > 0 ? 1 : 0)
    while (MAX_SNAPSHOT_BYTES - size > 2 * (overhead(rows.length) + 20000)) {
      size += overhead(rows.length) + 20000
      rows.push(filler(rows.length, 20000))
    }
    let rest = MAX_SNAPSHOT_BYTES - size
    for (const n of [20000, rest - overhead(rows.length) - 20000 - overhead(rows.length + 1)]) {
      rest -= overhead(rows.length) + n
      rows.push(filler(rows.length, n))
    }
    expect(JSON.stringify(snapshot).length).toBe(MAX_SNAPSHOT_BYTES)
    const text = await encode_workspace_file(snapshot)
    expect((await decode_workspace_file(text)).snapshot.workspace.catalog).toHaveLength(rows.length)
    rows[rows.length - 1]!.note += 'n'
    await expect(encode_workspace_file(snapshot)).rejects.toThrow(SNAPSHOT_TOO_LARGE)
    await expect(decode_workspace_file(text.replace('"note":"n', '"note":"nn'))).rejects.toThrow(SNAPSHOT_TOO_LARGE)
  }, 180_000)

  it('refuses a ciphertext over the snapshot limit before deriving a key', async () => {
    const sealed = JSON.parse(await seal_workspace_text('{}', PASSWORD, false))
    // 52,428,817 bytes: one more than the snapshot limit and the tag.
    sealed.ciphertext = 'A'.repeat(69_905_088) + 'AA=='
    await expect(decode_workspace_file(JSON.stringify(sealed), PASSWORD)).rejects.toThrow(FILE_DAMAGED)
    sealed.ciphertext = 'A'.repeat(69_905_088) + 'A==='
    await expect(decode_workspace_file(JSON.stringify(sealed), PASSWORD)).rejects.toThrow(FILE_DAMAGED)
  }, 180_000)

  it('refuses a file object over the envelope limit unread, and one that is not UTF-8', async () => {
    await expect(decode_workspace_blob(new Blob([new Uint8Array(MAX_ENVELOPE_BYTES + 1)]))).rejects.toThrow(FILE_TOO_LARGE)
    await expect(decode_workspace_blob(new Blob([new Uint8Array([0xfe, 0xff])]))).rejects.toThrow(FILE_DAMAGED)
    expect((await decode_workspace_blob(new Blob(['\uFEFF' + plain]))).encrypted).toBe(false)
  })
})

describe('strict base64', () => {
  it.each([
    { text: 'AAAA', bytes: 3 },
    { text: 'AA==', bytes: 1 },
    { text: 'AAA=', bytes: 2 },
    { text: '', bytes: 0 },
  ])('decodes $text', ({ text, bytes }) => expect(base64_decode_strict(text)).toHaveLength(bytes))
  it.each(['AB==', 'AAB=', 'AAA', 'A===', 'AA=A', 'AA AA', 'AA-_'])('refuses %s', (text) => expect(() => base64_decode_strict(text)).toThrow(FILE_DAMAGED))
  it('encodes large inputs in pieces to the same text as one piece', () => {
    const bytes = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 7919) % 256)
    expect(base64_encode(bytes)).toBe(Buffer.from(bytes).toString('base64'))
  })
})

describe('envelope_utf8', () => {
  it('writes the UTF-8 of the envelope just encoded, also of multi-byte and lone-surrogate texts, and nothing for another text', async () => {
    const { project, plan } = projectWithPlan('p1', { name: 'Ящик 箱 \ud83d\ude00 \udc00' })
    const history = append_history(undefined, { project, plan }, { project: { ...project, reference: 'Ссылка' }, plan }, 'Причина \ud800')
    const snapshot = snapshotOf({ ...workspaceOf([{ ...project, reference: 'Ссылка' }], { p1: plan }), histories: { p1: history } })
    const envelope = await encode_workspace_file(snapshot)
    expect(envelope_utf8(envelope)).toEqual(new TextEncoder().encode(envelope))
    expect(envelope_utf8(envelope + ' ')).toBeNull()
    // The bytes prepared ahead are handed out once; asked again, they are written afresh and still the same.
    expect(envelope_utf8(envelope)).toEqual(new TextEncoder().encode(envelope))
  })
})
