// A loopback stand-in for the AI model service, reached by the real program's AI broker over HTTPS with a
// certificate authority made for this run only (handed to the program with --test-ca-file).
//
//   const ai = await startFakeAi({ key })   // the key the program will send; others are refused with 401
//   ai.origin, ai.caFile                    // for startProgram's options.services
//   ai.answerChat(body)                     // the next chats answer this completion body ...
//   ai.holdChat()                           // ... or are held open until the client goes away
//   ai.requests                             // every request: { method, path, authorized, body, closedAt }
//   await ai.close()
//
// The requests it records never hold the key: only whether the authorization matched.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:https'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

/** A CA and a certificate for 127.0.0.1 signed by it, in a fresh folder. */
export function makeTestCa() {
  const dir = mkdtempSync(join(tmpdir(), 'stowra-fake-ca-'))
  const at = (name) => join(dir, name)
  const openssl = (...args) => execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'], timeout: 30_000 })
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Stowra test CA', '-keyout', at('ca.key'), '-out', at('ca.pem'),
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign')
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', at('server.key'), '-out', at('server.csr'))
  writeFileSync(at('server.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n')
  openssl('x509', '-req', '-in', at('server.csr'), '-CA', at('ca.pem'), '-CAkey', at('ca.key'), '-CAcreateserial', '-days', '2', '-extfile', at('server.ext'), '-out', at('server.pem'))
  return {
    caFile: at('ca.pem'),
    key: readFileSync(at('server.key')),
    cert: readFileSync(at('server.pem')),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  }
}

/** One model the assistant and the document import both accept. */
export const FAKE_MODELS = {
  data: [
    {
      id: 'vendor/fake-model',
      name: 'Fake model',
      supported_parameters: ['structured_outputs', 'temperature'],
      architecture: { input_modalities: ['text'], output_modalities: ['text'] },
      pricing: { prompt: '0.0000004', completion: '0.0000016' },
      context_length: 1_000_000,
    },
  ],
}

/** A completion whose content is `reply` as JSON, at the given cost. */
export const completion = (reply, cost = 0.0012) => ({
  choices: [{ finish_reason: 'stop', message: { role: 'assistant', content: JSON.stringify(reply) } }],
  usage: { cost },
})

const MAX_BODY = 8 * 1024 * 1024

export async function startFakeAi({ key }) {
  const ca = makeTestCa()
  const requests = []
  let chat = { kind: 'answer', body: completion({ kind: 'answer', reply: 'Nothing to change.', questions: [], actions: [], goal: 'none' }) }
  const send = (response, status, body) => {
    const text = JSON.stringify(body)
    response.writeHead(status, { 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) })
    response.end(text)
  }
  const server = createServer({ key: ca.key, cert: ca.cert }, (request, response) => {
    const seen = { method: request.method, path: request.url, authorized: request.headers.authorization === `Bearer ${key}`, body: null, closedAt: null }
    requests.push(seen)
    const chunks = []
    let size = 0
    request.on('data', (chunk) => {
      size += chunk.length
      if (size <= MAX_BODY) chunks.push(chunk)
    })
    // The client going away before an answer: an abort reached the service.
    response.on('close', () => {
      if (!response.writableFinished) seen.closedAt = Date.now()
    })
    request.on('end', () => {
      if (chunks.length > 0) {
        try {
          seen.body = JSON.parse(Buffer.concat(chunks).toString('utf8'))
        } catch {
          seen.body = 'unreadable'
        }
      }
      if (request.method === 'GET' && request.url === '/api/v1/models') return send(response, 200, FAKE_MODELS)
      if (request.method === 'GET' && request.url === '/api/v1/key') {
        if (!seen.authorized) return send(response, 401, { error: { message: 'No auth credentials found' } })
        return send(response, 200, { data: { is_management_key: false, is_provisioning_key: false } })
      }
      if (request.method === 'POST' && request.url === '/api/v1/chat/completions') {
        if (!seen.authorized) return send(response, 401, { error: { message: 'No auth credentials found' } })
        if (chat.kind === 'hold') return undefined
        return send(response, 200, chat.body)
      }
      send(response, 404, { error: { message: 'Not found' } })
    })
  })
  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', resolve)
  })
  const { port } = server.address()
  return {
    origin: `https://127.0.0.1:${port}`,
    caFile: ca.caFile,
    requests,
    chats: () => requests.filter((r) => r.path === '/api/v1/chat/completions'),
    answerChat(body) {
      chat = { kind: 'answer', body }
    },
    holdChat() {
      chat = { kind: 'hold' }
    },
    async close() {
      server.closeAllConnections()
      await new Promise((resolve) => server.close(resolve))
      ca.remove()
    },
  }
}

/** An origin on a loopback port where nothing listens. */
export async function unreachableOrigin() {
  const server = createServer()
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address()
  await new Promise((resolve) => server.close(resolve))
  return `https://127.0.0.1:${port}`
}
