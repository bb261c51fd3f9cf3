// The key status the credential port last adopted, for components that show it.
import { useSyncExternalStore } from 'react'
import type { CredentialStatus } from '../../host/contract/hostTypes'
import type { AiCredentialPort } from '../../host/services/aiCredentialPort'

export function useCredentialStatus(port: Pick<AiCredentialPort, 'credential' | 'subscribe'>): CredentialStatus {
  return useSyncExternalStore(port.subscribe, port.credential)
}
