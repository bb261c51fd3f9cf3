// The cloud copies' rules that need no service: the organization a panel starts with, whether a personal
// AI request would be cut off by a restore, and a JSON value as a file to download.
import type { PersonalAIConversations } from '../../engine/workspace'

export interface CloudOrganization {
  id: string
  name: string
  role: string
}

/** The organization the panel starts with: the earlier choice while it is still offered, else the sync binding's personal space, else the personal space. */
export function chooseOrganization(input: {
  chosenBefore: string | null
  personal: string | null
  organizations: readonly CloudOrganization[]
  binding: { organization: string } | null
}): string | null {
  const offered = new Set([...(input.personal ? [input.personal] : []), ...input.organizations.map((o) => o.id)])
  if (input.chosenBefore !== null && offered.has(input.chosenBefore)) return input.chosenBefore
  if (input.binding && input.binding.organization === input.personal) return input.personal
  return input.personal ?? input.organizations[0]?.id ?? null
}

export function aiRequestPending(conversations: PersonalAIConversations): boolean {
  return Object.values(conversations.conversations).some((conversation) => conversation.turns.some((turn) => turn.status === 'pending'))
}

/** A JSON value as a file to export, pretty-printed with two spaces. */
export function jsonFile(fileName: string, value: unknown): { fileName: string; mediaType: string; data: Uint8Array } {
  return { fileName, mediaType: 'application/json', data: new TextEncoder().encode(JSON.stringify(value, null, 2)) }
}
