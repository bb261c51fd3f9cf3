// Records the desktop host answers with, as schemas the page checks every reply
// against, and the types read from them. Reply objects are read leniently (a
// member this page does not know is dropped), because a newer host of the same
// major contract may add members; request records are strict, as the host's
// decoders are.
import { z } from '../../engine/core/zodSetup'

export const ERROR_CODES = [
  'unsupported',
  'incompatible_bridge',
  'invalid_request',
  'internal',
  'not_found',
  'permission_denied',
  'file_too_large',
  'file_changed',
  'file_locked',
  'disk_full',
  'write_failed',
  'replace_failed',
  'invalid_extension',
  'symlink_refused',
  'invalid_name',
  'file_password',
  'file_corrupt',
  'file_unsupported',
  'recovery_conflict',
  'recovery_corrupt',
  'recovery_unavailable',
  'recovery_locked',
  'vault_unavailable',
  'vault_locked',
  'vault_denied',
  'credential_missing',
  'credential_invalid',
  'network',
  'timeout',
  'aborted',
  'redirect_refused',
  'request_too_large',
  'response_too_large',
  'malformed_response',
  'route_not_allowed',
  'insecure_transport',
  'epoch_superseded',
  'unknown_actor',
  'actor_mismatch',
  'auth_pending_check_required',
  'session_busy',
  'ai_busy',
  'ai_limit',
] as const

export type ErrorCode = (typeof ERROR_CODES)[number]

export const errorCodeSchema = z.enum(ERROR_CODES)

/** A non-negative integer the host writes from an unsigned 64-bit field (exact up to 2^53). */
export const unsignedSchema = z.number().int().nonnegative()
const u32Schema = unsignedSchema.max(0xffff_ffff)

export const commandErrorSchema = z.object({
  code: errorCodeSchema,
  message: z.string().optional(),
  retryAfterSeconds: u32Schema.optional(),
  detail: z.record(z.string(), z.unknown()).optional(),
})

export type CommandError = z.infer<typeof commandErrorSchema>

export type CommandOutcome<T = unknown> =
  | { ok: true; value: T }
  | { ok: false; cancelled: true }
  | { ok: false; error: CommandError }

/** The schema of a `CommandOutcome` whose success value follows `value`. */
export function outcomeSchema<T>(value: z.ZodType<T>): z.ZodType<CommandOutcome<T>> {
  return z.union([
    z.object({ ok: z.literal(true), value }),
    z.object({ ok: z.literal(false), cancelled: z.literal(true) }),
    z.object({ ok: z.literal(false), error: commandErrorSchema }),
  ]) as z.ZodType<CommandOutcome<T>>
}

/** The outcome of a command without a result: success carries null. */
export const unitOutcomeSchema = outcomeSchema(z.null())

export const bridgeVersionSchema = z.object({
  contract: z.string(),
  app: z.string(),
  platform: z.string(),
  arch: z.string(),
  webview: z.string().nullable(),
})

export type BridgeVersion = z.infer<typeof bridgeVersionSchema>

export const VAULT_BACKENDS = ['keychain', 'credential-manager', 'secret-service', 'memory', 'none'] as const

export const platformCapabilitiesSchema = z.object({
  kind: z.string(),
  nativeFiles: z.boolean(),
  nativeRecovery: z.boolean(),
  cloudBroker: z.boolean(),
  aiBroker: z.boolean(),
  vault: z.enum(VAULT_BACKENDS),
  hostClose: z.boolean(),
  fileAssociation: z.boolean(),
  singleInstance: z.boolean(),
  pwa: z.boolean(),
  updater: z.string(),
  externalLinks: z.string(),
})

export type PlatformCapabilities = z.infer<typeof platformCapabilitiesSchema>

export const vaultStatusSchema = z.object({
  backend: z.enum(VAULT_BACKENDS),
  state: z.enum(['available', 'locked', 'unavailable', 'denied']),
  persistent: z.boolean(),
  detail: z.string().nullable(),
})

export type VaultStatus = z.infer<typeof vaultStatusSchema>

const staleVaultRecordSchema = z.enum(['pending', 'unprotected'])

export const credentialStatusSchema = z.object({
  provider: z.string(),
  configured: z.boolean(),
  storage: z.enum(['vault', 'session', 'none']),
  label: z.string().nullable(),
  updatedAt: z.string().nullable(),
  vault: vaultStatusSchema,
  staleVaultRecord: staleVaultRecordSchema.optional(),
})

export type CredentialStatus = z.infer<typeof credentialStatusSchema>

export const cloudSessionStateSchema = z.object({
  epoch: unsignedSchema,
  state: z.enum(['signedOut', 'provisional', 'signedIn']),
  userId: z.string().nullable(),
  expectedUserId: z.string().nullable(),
  remembered: z.boolean(),
  storage: z.enum(['vault', 'memory', 'none']),
  jarExpiresAt: z.string().nullable(),
  busy: z.boolean(),
  staleVaultRecord: staleVaultRecordSchema.optional(),
})

export type CloudSessionState = z.infer<typeof cloudSessionStateSchema>

export const updateStatusSchema = z.object({
  state: z.enum(['disabled', 'idle', 'checking', 'available', 'downloading', 'ready', 'error']),
  version: z.string().nullable(),
  error: commandErrorSchema.nullable(),
})

export type UpdateStatus = z.infer<typeof updateStatusSchema>

export const fileDescriptorSchema = z.object({
  ref: z.string(),
  displayName: z.string(),
  size: unsignedSchema,
  digest: z.string(),
  modifiedAt: z.string().nullable(),
  kind: z.enum(['stowra', 'json', 'xlsx', 'csv', 'pdf', 'other']),
})

export type FileDescriptor = z.infer<typeof fileDescriptorSchema>

export const writtenFileSchema = z.object({ descriptor: fileDescriptorSchema, delivery: z.literal('durable') })
