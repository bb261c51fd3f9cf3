// What the page sends on each cloud route and what it believes of the answer: one entry per rule of the
// route table (cloudRoutes.ts), in the table's order, named "METHOD /pattern". Request and reply types are
// derived from these schemas, and every reply is checked against its schema before the page acts on it:
// a reply of the wrong shape is a failure, never a success with made-up values. The schemas name only the
// members the page reads; the service may send more.
import { z } from '../../engine/core/zodSetup'
import { cloudRoutes, UUID_FORM } from './cloudRoutes'

const anything = z.unknown()
const anyRecord = z.looseObject({})
/** A cloud workspace version: 0 is the empty copy nobody saved yet. */
const version = z.number().int().nonnegative().max(Number.MAX_SAFE_INTEGER)
const savedVersion = version.positive()

const user = z.looseObject({ id: z.string(), email: z.string() })
const organization = z.looseObject({ id: z.string(), name: z.string(), role: z.enum(['owner', 'editor', 'viewer', 'loader']) })
/** The session value of GET /session and of a sign-in that was accepted. */
export const cloudSessionSchema = z.looseObject({ user: user.nullable(), organizations: z.array(organization) })
// A sign-in or registration answers the session, or only that the e-mail still has to be confirmed.
const signInReply = z.union([cloudSessionSchema, z.looseObject({ confirmationRequired: z.literal(true) })])
const personalSpace = z.looseObject({ space: z.looseObject({ organization: z.string().regex(UUID_FORM), role: z.literal('owner') }).nullable() })
const credentials = z.looseObject({ email: z.string(), password: z.string() })
const emailOnly = z.looseObject({ email: z.string() })
const expectedUser = { expectedUserId: z.string() }
const link = z.looseObject({
  id: z.string(),
  title: z.string().optional(),
  createdAt: z.string(),
  expiresAt: z.string(),
  revokedAt: z.string().nullable().optional(),
  viewCount: z.number().optional(),
  passwordProtected: z.boolean().optional(),
})
const mfaChange = z.looseObject({ reauthenticationRequired: z.boolean().optional() })

export interface CloudApiSpec<B, R> {
  /** The request body's schema; null for a route that takes none. */
  readonly body: z.ZodType<B> | null
  readonly reply: z.ZodType<R>
  /** The failure code of a reply that does not match: the callers' own texts know it. */
  readonly invalid: string
}

function route<R>(reply: z.ZodType<R>, invalid = 'unavailable'): CloudApiSpec<undefined, R> & { body: null } {
  return { body: null, reply, invalid }
}

function withBody<B, R>(body: z.ZodType<B>, reply: z.ZodType<R>, invalid = 'unavailable'): CloudApiSpec<B, R> & { body: z.ZodType<B> } {
  return { body, reply, invalid }
}

export const cloudApi = {
  'GET /config': route(z.looseObject({ enabled: z.boolean(), maxWorkspaceBytes: z.number().optional() }), 'invalid_cloud_config'),
  'GET /capabilities': route(anything),
  'GET /session': route(cloudSessionSchema, 'invalid_cloud_session'),
  'POST /session': withBody(credentials, signInReply, 'invalid_cloud_session'),
  'DELETE /session': route(anything),
  'POST /register': withBody(credentials, signInReply, 'invalid_cloud_session'),
  'POST /password/recover': withBody(emailOnly, anything),
  'POST /email/resend': withBody(emailOnly, anything),
  'GET /mfa': route(anything),
  'POST /mfa/enroll': withBody(z.looseObject({ name: z.string(), ...expectedUser }), z.looseObject({ id: z.string(), uri: z.string(), secret: z.string().optional() })),
  'POST /mfa/verify': withBody(z.looseObject({ factorId: z.string(), code: z.string(), ...expectedUser }), mfaChange),
  'POST /mfa/unenroll': withBody(z.looseObject({ factorId: z.string(), ...expectedUser }), mfaChange),
  'GET /personal-space': route(personalSpace, 'invalid_personal_space'),
  'POST /personal-space': withBody(z.strictObject(expectedUser), personalSpace, 'invalid_personal_space'),
  'GET /entitlements': route(anyRecord),
  'GET /members': route(anyRecord),
  'GET /workspace/status': route(z.looseObject({ version })),
  'GET /workspace': route(z.looseObject({ version, document: z.unknown().optional() })),
  'GET /workspace/export': route(anything),
  'PUT /workspace': withBody(z.strictObject({ expectedVersion: version, document: z.unknown() }), z.looseObject({ version: savedVersion })),
  'GET /history': route(z.looseObject({ versions: z.array(z.looseObject({ version: savedVersion, createdAt: z.string() })) })),
  'GET /history/:version': route(z.looseObject({ document: z.unknown().optional() })),
  'GET /share': route(z.looseObject({ shares: z.array(link), nextBefore: z.looseObject({ createdAt: z.string(), id: z.string() }).nullable().optional() })),
  'POST /share': withBody(anyRecord, z.looseObject({ url: z.string().nullable().optional() })),
  'PATCH /share/:uuid': withBody(z.strictObject({ expectedActorId: z.string(), expiryDays: z.number().int() }), anything),
  'DELETE /share/:uuid': withBody(z.strictObject({ expectedActorId: z.string() }), anything),
} as const

type CloudApi = typeof cloudApi

export type CloudRouteKey = keyof CloudApi

/** The body a route takes (`undefined` for none). */
export type CloudBody<K extends CloudRouteKey> = CloudApi[K]['body'] extends z.ZodType<infer B> ? B : undefined

/** The checked reply a route resolves to. */
export type CloudReplyOf<K extends CloudRouteKey> = CloudApi[K]['reply'] extends z.ZodType<infer R> ? R : never

/** The path parameter a route's pattern carries, if any. */
export type CloudParam<K extends CloudRouteKey> = K extends `${string}:version` ? number : K extends `${string}:uuid` ? string : undefined

/** The route table's rules as keys, in the table's order. */
export function routeKeys(): string[] {
  return cloudRoutes.map((rule) => `${rule.method} ${rule.pattern}`)
}

// The entries must be the table's rules, no more, no fewer, in its order: checked once when the module
// loads, so a table changed without this map fails the page's build and tests, not a user's call.
{
  const keys = Object.keys(cloudApi)
  const table = routeKeys()
  if (keys.length !== table.length || keys.some((key, at) => key !== table[at])) throw new Error('The cloud request map does not match the cloud route table.')
}
