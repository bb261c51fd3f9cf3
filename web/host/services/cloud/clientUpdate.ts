// Set once when the service says this client is too old; the cloud panel then
// asks for an update in place of its cloud actions.

let required = false
const subscribers = new Set<() => void>()

export function mark_client_update_required(): void {
  if (required) return
  required = true
  for (const subscriber of [...subscribers]) subscriber()
}

export function on_client_update_required(listener: () => void): () => void {
  subscribers.add(listener)
  return () => void subscribers.delete(listener)
}

export function is_client_update_required(): boolean {
  return required
}
