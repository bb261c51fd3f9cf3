// A fake cloud service for the end-to-end suites: every route of the compiled route contract on loopback
// HTTPS, with plain in-memory behaviour and a test CA made for this run (openssl). The program reaches it
// only through the automation build's --test-cloud-origin and --test-ca-file (harness.mjs serviceArgs).
//
//   const cloud = await startFakeCloud()
//   cloud.addUser({ email, password })        an account that can sign in (gives { id, email })
//   startProgram(binary, { services: cloud.services })
//   cloud.script('POST', '/session', { status: 429, body: { code: 'rate_limited' }, retryAfter: '30' })
//                                             the next call of that route answers this instead (times: n)
//   cloud.script('POST', '/session', { hang: true })    the next call never answers
//   cloud.createPersonalSpace(email)          the user's personal space exists before the program signs in
//   cloud.saveElsewhere(email)                another device saves the workspace: its version moves on
//   cloud.workspaceOf(email), cloud.sharesOf(email)    what the service holds, to compare with the page
//   cloud.unreachable = true                  every connection is dropped at once
//   cloud.requests                            every request: { method, path, query, body, cookie }, or
//                                             { method, path, dropped: true } while unreachable
//   await cloud.stop()
//
// Replies follow the route contract: JSON bodies, failures as { code }, the session cookies
// vz_cloud_access and vz_cloud_refresh on /api/cloud (HttpOnly, Secure). A session value is
// { user: { id, email } | null, organizations: [{ id, name, role }], mfa }; the personal space is
// { space: null | { organization, role: 'owner' } } and joins the organizations once created. Workspaces
// carry a version; a PUT whose expectedVersion is not the current one answers 409 { code: 'conflict',
// version }. History lists { versions: [{ version, createdAt }] }; one version is { version, document }.
// A plan link is made from the page's prepared request (its token and expiry) and answers { url } on the
// product's viewer; the list shows every link with { id, title, createdAt, expiresAt, viewCount,
// passwordProtected }, revoked ones with revokedAt.
import { execFileSync } from 'node:child_process'
import { randomBytes, randomUUID } from 'node:crypto'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:https'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

const PREFIX = '/api/cloud'
const ACCESS = 'vz_cloud_access'
const REFRESH = 'vz_cloud_refresh'
// View links point to the product's website, with the link's token only in the fragment.
const VIEW_ORIGIN = 'https://stowra.app'

// A CA and a server certificate for 127.0.0.1 and localhost, valid for this run only.
function makeCertificates(dir) {
  const ssl = (...args) => execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'], timeout: 30_000 })
  const file = (name) => join(dir, name)
  ssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Stowra e2e test CA', '-keyout', file('ca.key'), '-out', file('ca.pem'),
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign')
  ssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', file('server.key'), '-out', file('server.csr'))
  writeFileSync(file('server.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n')
  ssl('x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'), '-CAcreateserial', '-days', '2', '-extfile', file('server.ext'), '-out', file('server.pem'))
  return { caFile: file('ca.pem'), key: readFileSync(file('server.key')), cert: readFileSync(file('server.pem')) }
}

function cookiesOf(header = '') {
  const out = {}
  for (const part of header.split(';')) {
    const at = part.indexOf('=')
    if (at > 0) out[part.slice(0, at).trim()] = part.slice(at + 1).trim()
  }
  return out
}

const sessionCookie = (name, value, maxAge) => `${name}=${value}; Path=${PREFIX}; HttpOnly; Secure; SameSite=Strict; Max-Age=${maxAge}`

class FakeCloudState {
  constructor() {
    this.users = new Map() // email -> { id, email, password, confirmed, factors }
    this.sessions = new Map() // access token -> user id
    this.spaces = new Map() // user id -> organization
    this.workspaces = new Map() // organization id -> { version, document, updatedAt, history: [] }
    this.shares = new Map() // organization id -> Map(id -> share)
  }

  userById(id) {
    return [...this.users.values()].find((u) => u.id === id) ?? null
  }

  organizationsOf(user) {
    const space = this.spaces.get(user.id)
    return space ? [space] : []
  }

  sessionValue(user) {
    if (!user) return { user: null, organizations: [] }
    return {
      user: { id: user.id, email: user.email },
      organizations: this.organizationsOf(user),
      mfa: { currentLevel: 'aal1', required: false, factors: user.factors.map(({ secret: _secret, ...f }) => f) },
    }
  }
}

export async function startFakeCloud() {
  const dir = mkdtempSync(join(tmpdir(), 'stowra-fake-cloud-'))
  const { caFile, key, cert } = makeCertificates(dir)
  const state = new FakeCloudState()
  const scripted = new Map() // "METHOD /path" -> [{ status, body, retryAfter, hang }]
  const requests = []
  const hanging = new Set()
  const fake = {
    state,
    requests,
    unreachable: false,
    caFile,
    origin: '',
    services: null,
    addUser({ email, password, confirmed = true }) {
      const user = { id: randomUUID(), email, password, confirmed, factors: [] }
      state.users.set(email.toLowerCase(), user)
      return { id: user.id, email }
    },
    // The user's personal space, made as if on another device before this program signs in; gives its id.
    createPersonalSpace(email) {
      const user = state.users.get(email.toLowerCase())
      if (!state.spaces.has(user.id)) state.spaces.set(user.id, { id: randomUUID(), name: 'Personal space', role: 'owner' })
      return state.spaces.get(user.id).id
    },
    // Another device saves the user's workspace: a new version behind the program's back.
    saveElsewhere(email, document) {
      const space = state.spaces.get(state.users.get(email.toLowerCase()).id)
      const w = state.workspaces.get(space.id)
      w.version += 1
      w.document = document ?? w.document
      w.updatedAt = new Date().toISOString()
      w.history.unshift({ version: w.version, createdAt: w.updatedAt, document: w.document })
      return w.version
    },
    // The workspace record of the user's personal space: { version, document, history }, or null.
    workspaceOf(email) {
      const space = state.spaces.get(state.users.get(email.toLowerCase()).id)
      return (space && state.workspaces.get(space.id)) ?? null
    },
    // The link records of the user's personal space, oldest first, with the request that made each.
    sharesOf(email) {
      const space = state.spaces.get(state.users.get(email.toLowerCase()).id)
      return space ? [...(state.shares.get(space.id)?.values() ?? [])] : []
    },
    script(method, path, answer) {
      const key = `${method} ${path}`
      const list = scripted.get(key) ?? []
      for (let i = 0; i < (answer.times ?? 1); i += 1) list.push(answer)
      scripted.set(key, list)
    },
    async stop() {
      for (const response of hanging) response.destroy()
      server.closeAllConnections?.()
      await new Promise((resolve) => server.close(resolve))
      rmSync(dir, { recursive: true, force: true })
    },
  }

  const send = (response, status, body, headers = {}) => {
    const text = JSON.stringify(body)
    response.writeHead(status, { 'content-type': 'application/json', 'cache-control': 'no-store', ...headers })
    response.end(text)
  }
  const fail = (response, status, code, extra = {}) => send(response, status, { code, ...extra })

  function signIn(response, user, status = 200) {
    const token = randomBytes(24).toString('base64url')
    state.sessions.set(token, user.id)
    send(response, status, state.sessionValue(user), {
      'set-cookie': [sessionCookie(ACCESS, token, 3600), sessionCookie(REFRESH, randomBytes(24).toString('base64url'), 86_400)],
    })
  }

  function route(method, path, query, body, user, response, cookies, organization) {
    const needUser = () => {
      if (!user) fail(response, 401, 'unauthorized')
      return user
    }
    const org = () => {
      const space = user && state.spaces.get(user.id)
      if (!space) {
        fail(response, 404, 'not_found')
        return null
      }
      // The one organization of the fake is the user's personal space.
      if (organization && organization !== space.id) {
        fail(response, 403, 'forbidden')
        return null
      }
      return space
    }
    const workspaceOf = (o) => {
      if (!state.workspaces.has(o.id)) state.workspaces.set(o.id, { version: 0, document: null, updatedAt: null, history: [] })
      return state.workspaces.get(o.id)
    }
    const sharesOf = (o) => {
      if (!state.shares.has(o.id)) state.shares.set(o.id, new Map())
      return state.shares.get(o.id)
    }
    const segments = path.split('/').slice(1)

    switch (`${method} /${segments[0]}`) {
      case 'GET /config':
        return send(response, 200, { enabled: true, website: 'https://stowra.app' })
      case 'GET /capabilities':
        return send(response, 200, { sync: true, sharing: true, history: true })
      case 'GET /session':
        return send(response, 200, state.sessionValue(user))
      case 'POST /session': {
        const found = state.users.get(String(body?.email ?? '').toLowerCase())
        if (!found || found.password !== body?.password) return fail(response, 401, 'invalid_credentials')
        if (!found.confirmed) return fail(response, 403, 'email_confirmation_required')
        return signIn(response, found)
      }
      case 'DELETE /session':
        if (cookies[ACCESS]) state.sessions.delete(cookies[ACCESS])
        return send(response, 200, { user: null, organizations: [] }, { 'set-cookie': [sessionCookie(ACCESS, '', 0), sessionCookie(REFRESH, '', 0)] })
      case 'POST /register': {
        const email = String(body?.email ?? '')
        if (String(body?.password ?? '').length < 12) return fail(response, 400, 'password_policy')
        if (state.users.has(email.toLowerCase())) return fail(response, 409, 'email_taken')
        fake.addUser({ email, password: body.password, confirmed: false })
        return send(response, 200, { user: null, organizations: [], confirmationRequired: true })
      }
      case 'POST /password':
      case 'POST /email':
        return send(response, 200, { ok: true })
      case 'GET /mfa':
        if (!needUser()) return
        return send(response, 200, state.sessionValue(user).mfa)
      case 'POST /mfa': {
        if (!needUser()) return
        const action = segments[1]
        if (action === 'enroll') {
          const factor = { id: randomUUID(), factorType: 'totp', status: 'unverified', friendlyName: String(body?.name ?? 'My authenticator'), secret: 'JBSWY3DPEHPK3PXP' }
          user.factors.push(factor)
          return send(response, 200, { id: factor.id, uri: `otpauth://totp/Stowra:${encodeURIComponent(user.email)}?secret=${factor.secret}&issuer=Stowra`, secret: factor.secret })
        }
        const factor = user.factors.find((f) => f.id === body?.factorId)
        if (!factor) return fail(response, 404, 'not_found')
        if (action === 'verify') {
          if (!/^\d{6}$/.test(String(body?.code ?? '')) || body.code === '000000') return fail(response, 400, 'mfa_invalid_code')
          factor.status = 'verified'
          return send(response, 200, state.sessionValue(user))
        }
        user.factors = user.factors.filter((f) => f !== factor)
        return send(response, 200, state.sessionValue(user))
      }
      case 'GET /personal-space':
      case 'POST /personal-space': {
        if (!needUser()) return
        if (method === 'POST' && !state.spaces.has(user.id)) state.spaces.set(user.id, { id: randomUUID(), name: 'Personal space', role: 'owner' })
        const space = state.spaces.get(user.id)
        return send(response, 200, { space: space ? { organization: space.id, role: 'owner' } : null })
      }
      case 'GET /entitlements':
        if (!needUser() || !org()) return
        return send(response, 200, { sync: true, sharing: true, history: true, maxShares: 50 })
      case 'GET /members':
        if (!needUser() || !org()) return
        return send(response, 200, { members: [{ id: user.id, email: user.email, role: 'owner' }] })
      case 'GET /workspace': {
        if (!needUser()) return
        const o = org()
        if (!o) return
        const w = workspaceOf(o)
        if (segments[1] === 'status') return send(response, 200, { version: w.version, updatedAt: w.updatedAt })
        if (segments[1] === 'export') return send(response, 200, { version: w.version, document: w.document, exportedAt: new Date().toISOString() })
        return send(response, 200, { version: w.version, document: w.document, updatedAt: w.updatedAt })
      }
      case 'PUT /workspace': {
        if (!needUser()) return
        const o = org()
        if (!o) return
        const w = workspaceOf(o)
        if (body?.expectedVersion !== w.version) return fail(response, 409, 'conflict', { version: w.version })
        w.version += 1
        w.document = body.document ?? null
        w.updatedAt = new Date().toISOString()
        w.history.unshift({ version: w.version, createdAt: w.updatedAt, document: w.document })
        return send(response, 200, { version: w.version, updatedAt: w.updatedAt })
      }
      case 'GET /history': {
        if (!needUser()) return
        const o = org()
        if (!o) return
        const w = workspaceOf(o)
        if (segments[1]) {
          const entry = w.history.find((h) => h.version === Number(segments[1]))
          return entry ? send(response, 200, { version: entry.version, document: entry.document }) : fail(response, 404, 'not_found')
        }
        const before = query.get('before') ? Number(query.get('before')) : Infinity
        return send(response, 200, { versions: w.history.filter((h) => h.version < before).map(({ version, createdAt }) => ({ version, createdAt })) })
      }
      case 'GET /share': {
        if (!needUser()) return
        const o = org()
        if (!o) return
        const listed = [...sharesOf(o).values()].map(({ request: _request, token: _token, ...record }) => record)
        return send(response, 200, { shares: listed.reverse() })
      }
      case 'POST /share': {
        if (!needUser()) return
        const o = org()
        if (!o) return
        if (body?.expectedActorId !== user.id) return fail(response, 409, 'actor_changed')
        if (!/^[A-Za-z0-9_-]{43}$/.test(String(body?.token ?? '')) || !(body?.expiryDays >= 1 && body.expiryDays <= 365)) return fail(response, 400, 'invalid_request')
        // The same prepared request sent again finds the link it made.
        const known = [...sharesOf(o).values()].find((s) => s.request.clientKey === body.clientKey)
        if (known) return send(response, 200, { url: `${VIEW_ORIGIN}/view/#${known.token}` })
        const now = Date.now()
        const share = {
          id: randomUUID(),
          title: String(body.snapshot?.project?.name ?? ''),
          createdAt: new Date(now).toISOString(),
          expiresAt: new Date(now + body.expiryDays * 86_400_000).toISOString(),
          viewCount: 0,
          passwordProtected: body.password !== undefined,
          token: body.token,
          request: body,
        }
        sharesOf(o).set(share.id, share)
        return send(response, 201, { url: `${VIEW_ORIGIN}/view/#${share.token}` })
      }
      case 'PATCH /share':
      case 'DELETE /share': {
        if (!needUser()) return
        const o = org()
        if (!o) return
        const share = sharesOf(o).get(segments[1])
        if (!share || share.revokedAt) return fail(response, 404, 'not_found')
        if (body?.expectedActorId !== user.id) return fail(response, 409, 'actor_changed')
        if (method === 'DELETE') {
          share.revokedAt = new Date().toISOString()
          return send(response, 200, {})
        }
        // The new validity counts from now, as at creation.
        if (!(body?.expiryDays >= 1 && body.expiryDays <= 365)) return fail(response, 400, 'invalid_request')
        share.expiresAt = new Date(Date.now() + body.expiryDays * 86_400_000).toISOString()
        return send(response, 200, {})
      }
      default:
        return fail(response, 404, 'not_found')
    }
  }

  const server = createServer({ key, cert }, (request, response) => {
    // Kept-alive connections from before count too: nothing answers while unreachable.
    if (fake.unreachable) {
      requests.push({ method: request.method, path: new URL(request.url, 'https://127.0.0.1').pathname.replace(PREFIX, ''), dropped: true })
      return request.socket.destroy()
    }
    const url = new URL(request.url, 'https://127.0.0.1')
    let raw = ''
    request.setEncoding('utf8')
    request.on('data', (chunk) => (raw += chunk))
    request.on('end', () => {
      let body = null
      try {
        body = raw ? JSON.parse(raw) : null
      } catch {
        return fail(response, 400, 'invalid_json')
      }
      const path = url.pathname.startsWith(PREFIX) ? url.pathname.slice(PREFIX.length) : null
      const cookies = cookiesOf(request.headers.cookie)
      requests.push({ method: request.method, path, query: Object.fromEntries(url.searchParams), body, cookie: Object.keys(cookies) })
      if (path === null) return fail(response, 404, 'not_found')
      const answers = scripted.get(`${request.method} ${path}`)
      const answer = answers?.shift()
      if (answer?.hang) return hanging.add(response)
      if (answer) return send(response, answer.status, answer.body ?? {}, answer.retryAfter ? { 'retry-after': answer.retryAfter } : {})
      const userId = cookies[ACCESS] ? state.sessions.get(cookies[ACCESS]) : undefined
      const user = userId ? state.userById(userId) : null
      route(request.method, path, url.searchParams, body, user, response, cookies, request.headers['x-organization-id'])
    })
  })
  server.on('secureConnection', (socket) => {
    if (fake.unreachable) socket.destroy()
  })
  server.on('connection', (socket) => {
    if (fake.unreachable) socket.destroy()
  })
  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', resolve)
  })
  fake.origin = `https://127.0.0.1:${server.address().port}`
  fake.services = { cloudOrigin: fake.origin, caFile }
  return fake
}
