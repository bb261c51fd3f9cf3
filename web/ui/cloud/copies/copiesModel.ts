// The cloud copies panel's reading of the service's replies and its choice of organization.
import type { PersonalAIConversations } from '../../../engine/workspace'
import { CloudError } from '../../../host/services/cloud/cloudError'

export interface CloudOrganization {
  id: string
  name: string
  role: string
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i

/** The personal space's organization, or null when there is none yet; any other reply is refused. */
export function personalSpaceOf(reply: unknown): string | null {
  const space = typeof reply === 'object' && reply !== null ? (reply as { space?: unknown }).space : undefined
  if (space === null) return null
  const { organization, role } = (typeof space === 'object' && space !== null ? space : {}) as { organization?: unknown; role?: unknown }
  if (typeof organization !== 'string' || !UUID.test(organization) || role !== 'owner') throw new CloudError(502, 'invalid_personal_space')
  return organization
}

let chosenBefore: string | null = null

/** Remembers the user's choice for the next time the panel opens. */
export function rememberChoice(organization: string): void {
  chosenBefore = organization
}

/** The organization the panel starts with: the earlier choice while it is still offered, else the sync binding's personal space, else the personal space. */
export function chooseOrganization(input: { personal: string | null; organizations: readonly CloudOrganization[]; binding: { organization: string } | null }): string | null {
  const offered = new Set([...(input.personal ? [input.personal] : []), ...input.organizations.map((o) => o.id)])
  if (chosenBefore !== null && offered.has(chosenBefore)) return chosenBefore
  if (input.binding && input.binding.organization === input.personal) return input.personal
  return input.personal ?? input.organizations[0]?.id ?? null
}

export function versionList(reply: unknown): { version: number; createdAt: string }[] {
  const versions = typeof reply === 'object' && reply !== null ? (reply as { versions?: unknown }).versions : undefined
  if (!Array.isArray(versions)) return []
  return versions.filter(
    (entry): entry is { version: number; createdAt: string } =>
      typeof entry === 'object' && entry !== null && Number.isSafeInteger((entry as { version?: unknown }).version) && typeof (entry as { createdAt?: unknown }).createdAt === 'string',
  )
}

export function aiRequestPending(conversations: PersonalAIConversations): boolean {
  return Object.values(conversations.conversations).some((conversation) => conversation.turns.some((turn) => turn.status === 'pending'))
}

/** A JSON value as a file to export, pretty-printed with two spaces. */
export function jsonFile(fileName: string, value: unknown): { fileName: string; mediaType: string; data: Uint8Array } {
  return { fileName, mediaType: 'application/json', data: new TextEncoder().encode(JSON.stringify(value, null, 2)) }
}
