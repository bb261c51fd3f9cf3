// The page's view of the AI provider key, one per page life: the last status the host reported (read at
// start, then from every credential event and every reply), and the calls that set, remove, check and
// re-read it. The key text passes through `setCredential` once and is never kept.
import type { DesktopBridge, Unsubscribe } from '../contract/commandMap'
import { desktopEvents } from '../contract/desktopEvents'
import { credentialStatusSchema, type CommandOutcome, type CredentialStatus } from '../contract/hostTypes'
import { createDesktopAiTransport, type AiTransport } from './aiTransport'

export interface AiCredentialPort {
  provider: string
  /** The current status. */
  credential(): CredentialStatus
  /** Called with every adopted status; returns the function that stops it. */
  subscribe(callback: (status: CredentialStatus) => void): () => void
  setCredential(secret: string, remember: boolean): Promise<CommandOutcome<CredentialStatus>>
  removeCredential(): Promise<CommandOutcome<CredentialStatus>>
  checkCredential(): Promise<CommandOutcome<CredentialStatus>>
  refresh(): Promise<CredentialStatus>
  /** The transport the personal AI features use while the port lives; none once it is disposed. */
  transport(): AiTransport | null
  dispose(): void
}

export async function installAiCredentialPort(bridge: DesktopBridge, provider: string, randomUUID: () => string = () => crypto.randomUUID()): Promise<AiCredentialPort> {
  let current = await bridge.invoke('credential_status', { provider })
  const subscribers = new Set<(status: CredentialStatus) => void>()

  // Only this provider's statuses count; each adoption is announced, equal or not.
  const adopt = (value: unknown) => {
    const parsed = credentialStatusSchema.safeParse(value)
    if (!parsed.success || parsed.data.provider !== provider) return
    current = parsed.data
    for (const callback of [...subscribers]) callback(current)
  }
  adopt(current)

  const unlisten: Unsubscribe = await bridge.listen(desktopEvents.credentialStatus, adopt)
  let transport: AiTransport | null = createDesktopAiTransport(bridge, provider, randomUUID)

  const adoptingReply = async (reply: Promise<CommandOutcome<CredentialStatus>>) => {
    const answer = await reply
    if (answer.ok) adopt(answer.value)
    return answer
  }

  let disposed = false
  return {
    provider,
    credential: () => current,
    subscribe(callback) {
      subscribers.add(callback)
      return () => void subscribers.delete(callback)
    },
    setCredential: (secret, remember) => adoptingReply(bridge.invoke('credential_set', { provider, secret, remember })),
    removeCredential: () => adoptingReply(bridge.invoke('credential_remove', { provider })),
    checkCredential: () => adoptingReply(bridge.invoke('credential_check', { provider, requestId: randomUUID() })),
    async refresh() {
      adopt(await bridge.invoke('credential_status', { provider }))
      return current
    },
    transport: () => transport,
    dispose() {
      if (disposed) return
      disposed = true
      subscribers.clear()
      transport = null
      void unlisten().catch(() => {})
    },
  }
}
