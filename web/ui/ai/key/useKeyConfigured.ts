// Whether an AI key is configured, as the store's AI key last heard it from the credential port.
import { usePlanner } from '../../kit/usePlanner'

export function useKeyConfigured(): boolean {
  return usePlanner((s) => s.aiKey.status?.configured === true)
}
