// The session value of GET /session as the account state accepts it.

export type CloudRole = 'owner' | 'editor' | 'viewer' | 'loader'

export interface CloudUser {
  id: string
  email: string
  [member: string]: unknown
}

export interface CloudOrganization {
  id: string
  name: string
  role: CloudRole
  [member: string]: unknown
}

export interface CloudSessionValue {
  user: CloudUser | null
  organizations: CloudOrganization[]
  [member: string]: unknown
}

const ROLES: readonly string[] = ['owner', 'editor', 'viewer', 'loader']

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

export function is_cloud_session(value: unknown): value is CloudSessionValue {
  if (!isRecord(value) || !('user' in value) || !Array.isArray(value.organizations)) return false
  const { user } = value
  if (user !== null && !(isRecord(user) && typeof user.id === 'string' && typeof user.email === 'string')) return false
  return value.organizations.every(
    (org: unknown) => isRecord(org) && typeof org.id === 'string' && typeof org.name === 'string' && typeof org.role === 'string' && ROLES.includes(org.role),
  )
}
