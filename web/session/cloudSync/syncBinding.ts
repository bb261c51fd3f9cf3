// The sync binding: which account, organization and workspace the local workspace was last equal to in the
// cloud, at which cloud version and with which content digest. Kept on this device while sync is on.
export interface CloudSyncBinding {
  userId: string
  organization: string
  workspaceId: string
  version: number
  digest: string
}

export const SYNC_BINDING_KEY = 'vessora.cloud-sync.v1'

const DIGEST = /^[0-9a-f]{64}$/
const idText = (value: unknown): value is string => typeof value === 'string' && value.length >= 1 && value.length <= 200

/** The binding a value holds, or null when any member breaks its rule. */
export function parse_sync_binding(value: unknown): CloudSyncBinding | null {
  if (typeof value !== 'object' || value === null) return null
  const { userId, organization, workspaceId, version, digest } = value as Record<string, unknown>
  if (!idText(userId) || !idText(organization) || !idText(workspaceId)) return null
  if (typeof version !== 'number' || !Number.isSafeInteger(version) || version <= 0) return null
  if (typeof digest !== 'string' || !DIGEST.test(digest)) return null
  return { userId, organization, workspaceId, version, digest }
}

export interface BindingStorage {
  getItem(key: string): string | null
  setItem(key: string, value: string): void
  removeItem(key: string): void
}

/** The stored binding; anything unreadable counts as none. */
export function read_sync_binding(storage: BindingStorage | null | undefined): CloudSyncBinding | null {
  try {
    if (!storage) return null
    return parse_sync_binding(JSON.parse(storage.getItem(SYNC_BINDING_KEY) ?? 'null'))
  } catch {
    return null
  }
}

/** Stores the binding (or removes it with null); false when the storage refused. */
export function write_sync_binding(storage: BindingStorage | null | undefined, binding: CloudSyncBinding | null): boolean {
  try {
    if (!storage) return false
    if (binding === null) storage.removeItem(SYNC_BINDING_KEY)
    else storage.setItem(SYNC_BINDING_KEY, JSON.stringify(binding))
    return true
  } catch {
    return false
  }
}
