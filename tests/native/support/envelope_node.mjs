// Seals and opens protected workspace files with Web Crypto, the way the page
// does, so native tests can prove both sides read each other's files.
//   node envelope_node.mjs seal <password-file> <snapshot-file> <out-file>
//   node envelope_node.mjs open <password-file> <envelope-file> <out-file>
// seal takes an optional fifth argument "true"/"false" that overrides the
// includesSecrets flag, to build inconsistent files for refusal tests.
import { readFileSync, writeFileSync } from 'node:fs'
import { webcrypto as crypto } from 'node:crypto'

const [mode, passwordFile, inFile, outFile, flagOverride] = process.argv.slice(2)
const password = readFileSync(passwordFile, 'utf8')
const input = readFileSync(inFile, 'utf8')
const enc = new TextEncoder()

const b64 = (bytes) => Buffer.from(bytes).toString('base64')
const unb64 = (text) => new Uint8Array(Buffer.from(text, 'base64'))
const aadOf = (includesSecrets, salt, iv) =>
  `{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":${includesSecrets},` +
  `"encryption":{"algorithm":"AES-GCM","kdf":"PBKDF2","hash":"SHA-256","iterations":600000,"salt":"${salt}","iv":"${iv}"}}`

async function keyOf(salt) {
  const base = await crypto.subtle.importKey('raw', enc.encode(password), 'PBKDF2', false, ['deriveKey'])
  return crypto.subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: 600000 }, base,
    { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt'])
}

if (mode === 'seal') {
  const snapshot = JSON.parse(input)
  const includesSecrets = flagOverride ? flagOverride === 'true' : (snapshot.personalAI.settings.apiKey ?? '') !== ''
  const salt = crypto.getRandomValues(new Uint8Array(16))
  const iv = crypto.getRandomValues(new Uint8Array(12))
  const aad = aadOf(includesSecrets, b64(salt), b64(iv))
  const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: enc.encode(aad), tagLength: 128 },
    await keyOf(salt), enc.encode(flagOverride ? input : JSON.stringify(snapshot)))
  writeFileSync(outFile, aad.slice(0, -1) + `,"ciphertext":"${b64(new Uint8Array(sealed))}"}`)
} else if (mode === 'open') {
  const env = JSON.parse(input)
  const { salt, iv } = env.encryption
  const aad = aadOf(env.includesSecrets, salt, iv)
  const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: unb64(iv), additionalData: enc.encode(aad), tagLength: 128 },
    await keyOf(unb64(salt)), unb64(env.ciphertext))
  writeFileSync(outFile, new TextDecoder().decode(plain))
} else {
  process.exit(2)
}
