// Every command the page may send to the desktop host, with the schema of its
// request record, how the request travels (JSON under `input`, the event
// service's plain JSON, or an IPC frame), the schema of the reply (or of the
// reply frame's header) and how that reply becomes what callers receive.
// `DesktopBridge.invoke` is typed by this map and checks both ends against it.
import { MENU_COMMAND_IDS } from '../../generated/menuTable'
import { z } from '../../engine/core/zodSetup'
import { isPlainObject } from '../../engine/core/textRules'
import { envelope_utf8 } from '../../engine/workspace/envelope'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import {
  bridgeVersionSchema,
  cloudSessionStateSchema,
  commandErrorSchema,
  credentialStatusSchema,
  fileDescriptorSchema,
  outcomeSchema,
  platformCapabilitiesSchema,
  unitOutcomeSchema,
  unsignedSchema,
  updateStatusSchema,
  vaultStatusSchema,
  writtenFileSchema,
  type CommandError,
  type CommandOutcome,
  type ErrorCode,
  type FileDescriptor,
} from './hostTypes'

/** How a request reaches the host. */
export type RequestForm<I> =
  // `{ input: record }`, or `{}` for a command without a record.
  | { form: 'input' }
  // The record itself, as the event service reads it.
  | { form: 'plain' }
  // An IPC frame made of the record.
  | { form: 'frame'; frame(input: I): { header: unknown; payload: Uint8Array } }

/** How a checked reply becomes what callers receive. */
export type ReplyForm<H, R> = { form: 'json' } | { form: 'frame'; read(header: H, payload: Uint8Array): R }

export interface CommandSpec<I, H, R> {
  /** The request record's schema; null for a command that takes none. */
  readonly input: z.ZodType<I> | null
  readonly request: RequestForm<I>
  /** The reply's schema; for a framed reply, the schema of the frame's header. */
  readonly reply: z.ZodType<H>
  readonly decode: ReplyForm<H, R>
}

const json = { form: 'input' } as const
const plain = { form: 'plain' } as const
const jsonReply = { form: 'json' } as const

type NoInputSpec<H> = CommandSpec<undefined, H, H> & { readonly input: null }
type InputSpec<I, H> = CommandSpec<I, H, H> & { readonly input: z.ZodType<I> }

function noInput<H>(reply: z.ZodType<H>): NoInputSpec<H> {
  return { input: null, request: json, reply, decode: jsonReply }
}

function withInput<I, H>(input: z.ZodType<I>, reply: z.ZodType<H>): InputSpec<I, H> {
  return { input, request: json, reply, decode: jsonReply }
}

function frameRequest<I>(frame: (input: I) => { header: unknown; payload: Uint8Array }): RequestForm<I> & { form: 'frame' } {
  return { form: 'frame', frame }
}

function frameReply<H, R>(read: (header: H, payload: Uint8Array) => R): { form: 'frame'; read(header: H, payload: Uint8Array): R } {
  return { form: 'frame', read }
}

// Request records ---------------------------------------------------------------

const utf8 = new TextEncoder()

function strictUtf8(bytes: Uint8Array): string {
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes)
}

const fileAcceptSchema = z.strictObject({ description: z.string(), extensions: z.array(z.string()) })

export type FileAccept = z.infer<typeof fileAcceptSchema>

const fileContentSchema = z.union([
  z.strictObject({ kind: z.literal('text'), mediaType: z.string(), text: z.string() }),
  z.strictObject({ kind: z.literal('bytes'), mediaType: z.string(), bytes: z.instanceof(Uint8Array) }),
])

/** What a save or an export writes: a text (sent as UTF-8) or bytes (sent unchanged). */
export type FileContent = z.infer<typeof fileContentSchema>

function contentFrame(content: FileContent): { head: { kind: string; mediaType: string }; payload: Uint8Array } {
  return {
    head: { kind: content.kind, mediaType: content.mediaType },
    // A workspace envelope the page just encoded hands over the UTF-8 its encoder wrote a slice at a time.
    payload: content.kind === 'text' ? (envelope_utf8(content.text) ?? utf8.encode(content.text)) : content.bytes,
  }
}

const saveTargetSchema = z.discriminatedUnion('kind', [
  z.strictObject({ kind: z.literal('existing'), ref: z.string(), expectedDigest: z.string().optional() }),
  z.strictObject({ kind: z.literal('new'), suggestedName: z.string(), accept: fileAcceptSchema }),
])

const fileSaveSchema = z.strictObject({ target: saveTargetSchema, content: fileContentSchema })
const fileExportSchema = z.strictObject({ suggestedName: z.string(), content: fileContentSchema })

const recoveryCommitRecordSchema = z.strictObject({
  fileName: z.string(),
  savedDigest: z.string().nullable(),
  savedAt: z.string(),
  envelope: z.string(),
})

export type RecoveryCommitRecord = z.infer<typeof recoveryCommitRecordSchema>

const recoveryCommitSchema = z.strictObject({ record: recoveryCommitRecordSchema, expectedRevision: unsignedSchema.nullable() })

const rememberKeySchema = z.enum(['session', 'vault', 'discard'])
const envelopeRequestSchema = z.strictObject({ envelope: z.string(), password: z.string(), rememberKey: rememberKeySchema })
const providerSchema = z.strictObject({ provider: z.string() })
const requestIdSchema = z.strictObject({ requestId: z.string() })
const stageIdSchema = z.strictObject({ stageId: z.string() })

const snapshotSchema = z.custom<WorkspaceSnapshot>((value) => isPlainObject(value))

const MENU_IDS = MENU_COMMAND_IDS

const menuStateSchema = z.strictObject(
  Object.fromEntries(MENU_IDS.map((id) => [id, z.boolean()])) as Record<(typeof MENU_IDS)[number], z.ZodBoolean>,
)

export type MenuState = z.infer<typeof menuStateSchema>

const cloudTransportSchema = z.strictObject({
  requestId: z.string(),
  epoch: unsignedSchema,
  method: z.string(),
  path: z.string(),
  query: z.record(z.string(), z.string()).nullable().optional(),
  organization: z.string().nullable().optional(),
  body: z.unknown().optional(),
  expectedActor: z.string().nullable().optional(),
  protocol: z.string(),
  remember: z.boolean().nullable().optional(),
  timeoutMs: unsignedSchema.nullable().optional(),
})

const listenTargetSchema = z.union([
  z.strictObject({ kind: z.literal('Any') }),
  z.strictObject({ kind: z.string(), label: z.string().optional() }),
])

// Framed replies ----------------------------------------------------------------

const fileReadHeaderSchema = outcomeSchema(z.object({ descriptor: fileDescriptorSchema, encoding: z.enum(['utf-8', 'bytes']) }))

export type ReadFile =
  | { descriptor: FileDescriptor; encoding: 'utf-8'; text: string }
  | { descriptor: FileDescriptor; encoding: 'bytes'; bytes: Uint8Array }

// The payload is a view of the received buffer, so bytes that callers keep are copied.
function readFileFrame(header: z.infer<typeof fileReadHeaderSchema>, payload: Uint8Array): CommandOutcome<ReadFile> {
  if (!header.ok) return header
  const { descriptor, encoding } = header.value
  return {
    ok: true,
    value: encoding === 'utf-8' ? { descriptor, encoding, text: strictUtf8(payload) } : { descriptor, encoding, bytes: payload.slice() },
  }
}

const recoveryReadHeaderSchema = z.looseObject({
  status: z.enum(['ready', 'missing', 'corrupt', 'locked', 'unavailable']),
  record: z
    .looseObject({ revision: unsignedSchema, fileName: z.string(), savedDigest: z.string().nullable(), savedAt: z.string() })
    .nullable(),
  previous: z.looseObject({ revision: unsignedSchema, savedAt: z.string() }).nullable(),
  error: commandErrorSchema.optional(),
  original: z.boolean(),
  originalBytes: unsignedSchema.optional(),
})

type RecoveryReadHeader = z.infer<typeof recoveryReadHeaderSchema>

/** The recovery read as callers see it: the shown copy's envelope as text, without the original's members. */
export type RecoveryReadResult = Omit<RecoveryReadHeader, 'record' | 'original' | 'originalBytes'> & {
  record: (NonNullable<RecoveryReadHeader['record']> & { envelope: string }) | null
}

export interface RecoveryRead {
  result: RecoveryReadResult
  original: { bytes: number } | null
}

export function readRecoveryFrame(header: RecoveryReadHeader, payload: Uint8Array): RecoveryRead {
  const { original, originalBytes, record, ...rest } = header
  return {
    result: { ...rest, record: record === null ? null : { ...record, envelope: strictUtf8(payload) } },
    original: original && typeof originalBytes === 'number' ? { bytes: originalBytes } : null,
  }
}

// The map ------------------------------------------------------------------------

const secretStageValue = z.object({
  stageId: z.string().nullable(),
  snapshot: z.record(z.string(), z.unknown()),
  includesSecrets: z.boolean(),
  keyLabel: z.string().nullable(),
  credential: credentialStatusSchema,
  expiresAt: z.string().nullable(),
})

const aiReplyValue = z.object({ status: unsignedSchema.max(0xffff), body: z.unknown(), cost: z.number().nullable() })

export const commandMap = {
  bridge_version: noInput(bridgeVersionSchema),
  platform_capabilities: noInput(platformCapabilitiesSchema),

  host_respond_close: withInput(
    z.strictObject({ requestId: z.string(), decision: z.enum(['save', 'discard', 'cancel']) }),
    unitOutcomeSchema,
  ),
  host_menu_labels: withInput(z.record(z.string(), z.string()), unitOutcomeSchema),
  host_menu_state: withInput(menuStateSchema, unitOutcomeSchema),
  host_open_external: withInput(z.strictObject({ url: z.string() }), unitOutcomeSchema),

  update_status: noInput(updateStatusSchema),
  update_check: noInput(outcomeSchema(updateStatusSchema)),
  update_cancel: noInput(outcomeSchema(updateStatusSchema)),
  update_install: noInput(unitOutcomeSchema),

  file_open: withInput(
    z.strictObject({
      purpose: z.enum(['workspace', 'cargo-table', 'project-json', 'pdf-import']),
      accept: z.array(fileAcceptSchema),
      maxBytes: unsignedSchema,
    }),
    outcomeSchema(fileDescriptorSchema),
  ),
  file_read: {
    input: z.strictObject({ ref: z.string(), maxBytes: unsignedSchema, expectedDigest: z.string().optional() }),
    request: json,
    reply: fileReadHeaderSchema,
    decode: frameReply(readFileFrame),
  },
  file_save: {
    input: fileSaveSchema,
    request: frameRequest(({ target, content }: z.infer<typeof fileSaveSchema>) => {
      const { head, payload } = contentFrame(content)
      return { header: { target, content: head }, payload }
    }),
    reply: outcomeSchema(writtenFileSchema.extend({ replaced: z.boolean() })),
    decode: jsonReply,
  },
  file_export: {
    input: fileExportSchema,
    request: frameRequest(({ suggestedName, content }: z.infer<typeof fileExportSchema>) => {
      const { head, payload } = contentFrame(content)
      return { header: { suggestedName, content: head }, payload }
    }),
    reply: outcomeSchema(writtenFileSchema),
    decode: jsonReply,
  },

  recovery_read: {
    input: null,
    request: json,
    reply: recoveryReadHeaderSchema,
    decode: frameReply((header: RecoveryReadHeader, payload: Uint8Array) => readRecoveryFrame(header, payload).result),
  },
  recovery_commit: {
    input: recoveryCommitSchema,
    request: frameRequest(({ record, expectedRevision }: z.infer<typeof recoveryCommitSchema>) => {
      const { envelope, ...head } = record
      // An envelope the page just encoded hands over the UTF-8 its encoder wrote from remembered parts.
      return { header: { record: head, expectedRevision }, payload: envelope_utf8(envelope) ?? utf8.encode(envelope) }
    }),
    reply: outcomeSchema(z.object({ revision: unsignedSchema })),
    decode: jsonReply,
  },
  recovery_clear: withInput(z.strictObject({ expectedRevision: unsignedSchema }), unitOutcomeSchema),
  recovery_export_original: withInput(z.strictObject({ suggestedName: z.string() }), outcomeSchema(writtenFileSchema)),

  secret_stage: withInput(envelopeRequestSchema, outcomeSchema(secretStageValue)),
  secret_commit: withInput(stageIdSchema, outcomeSchema(z.object({ credentialImported: z.boolean(), credential: credentialStatusSchema }))),
  secret_abort: withInput(stageIdSchema, unitOutcomeSchema),
  secret_encode: withInput(z.strictObject({ snapshot: snapshotSchema, password: z.string() }), outcomeSchema(z.object({ envelope: z.string() }))),
  secret_decode: withInput(
    envelopeRequestSchema,
    outcomeSchema(z.object({ snapshot: z.record(z.string(), z.unknown()), credentialImported: z.boolean(), credential: credentialStatusSchema })),
  ),

  credential_status: withInput(providerSchema, credentialStatusSchema),
  credential_set: withInput(
    z.strictObject({ provider: z.string(), secret: z.string(), remember: z.boolean() }),
    outcomeSchema(credentialStatusSchema),
  ),
  credential_remove: withInput(providerSchema, outcomeSchema(credentialStatusSchema)),
  credential_check: withInput(z.strictObject({ provider: z.string(), requestId: z.string() }), outcomeSchema(credentialStatusSchema)),
  vault_status: noInput(vaultStatusSchema),

  cloud_request: withInput(
    cloudTransportSchema,
    outcomeSchema(
      z.object({
        status: unsignedSchema.max(0xffff),
        body: z.unknown(),
        retryAfterSeconds: unsignedSchema.max(3600).optional(),
        epoch: unsignedSchema,
        session: cloudSessionStateSchema,
      }),
    ),
  ),
  cloud_session: noInput(cloudSessionStateSchema),
  cloud_forget: withInput(z.strictObject({ reason: z.string() }), cloudSessionStateSchema),
  cloud_abort: withInput(requestIdSchema, unitOutcomeSchema),

  ai_models: withInput(z.strictObject({ provider: z.string(), requestId: z.string() }), outcomeSchema(aiReplyValue)),
  ai_chat: withInput(
    z.strictObject({ provider: z.string(), requestId: z.string(), kind: z.string(), body: z.record(z.string(), z.unknown()) }),
    outcomeSchema(aiReplyValue),
  ),
  ai_abort: withInput(requestIdSchema, unitOutcomeSchema),

  // The event service of the web-view shell; its records travel as they are.
  'plugin:event|listen': {
    input: z.strictObject({ event: z.string(), target: listenTargetSchema, handler: unsignedSchema }),
    request: plain,
    reply: unsignedSchema.max(0xffff_ffff),
    decode: jsonReply,
  },
  'plugin:event|unlisten': {
    input: z.strictObject({ event: z.string(), eventId: unsignedSchema }),
    request: plain,
    reply: z.null(),
    decode: jsonReply,
  },
}

type CommandMap = typeof commandMap

export type CommandName = keyof CommandMap

/** The host's own commands: every name of the map but the event service's. */
export type HostCommandName = Exclude<CommandName, `plugin:${string}`>

type SpecOf<C extends CommandName> = CommandMap[C]

/** The request record a command takes (`undefined` for none). */
export type CommandInput<C extends CommandName> = NonNullable<SpecOf<C>['input']> extends z.ZodType<infer I> ? I : undefined

/** What `invoke` resolves to for a command. */
export type CommandReply<C extends CommandName> =
  SpecOf<C>['decode'] extends { form: 'frame'; read(header: never, payload: Uint8Array): infer R }
    ? R
    : SpecOf<C>['reply'] extends z.ZodType<infer H>
      ? H
      : never

/** The arguments after the command name: none, or the request record. */
export type CommandArgs<C extends CommandName> = SpecOf<C>['input'] extends null ? [] : [input: CommandInput<C>]

export type Unsubscribe = () => Promise<void>

export interface DesktopBridge {
  invoke<C extends HostCommandName>(command: C, ...input: CommandArgs<C>): Promise<CommandReply<C>>
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unsubscribe>
}

/**
 * A call the page refused itself: a request record that does not match its
 * schema ("invalid_request", nothing was sent) or a host reply that does not
 * match its schema ("internal"). The message names the command and the places
 * that did not match, never the values, which may be secrets.
 */
export class DesktopCommandError extends Error {
  override name = 'DesktopCommandError'
  readonly code: ErrorCode
  readonly error: CommandError

  constructor(
    readonly command: CommandName,
    code: ErrorCode,
    message: string,
  ) {
    super(message)
    this.code = code
    this.error = { code, message }
  }
}

