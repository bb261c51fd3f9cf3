// Set once when the service says this client is too old; the cloud panel then
// asks for an update in place of its cloud actions. One per cloud connection.

export interface ClientUpdateFlag {
  mark(): void
  /** Calls back once the flag is set; returns the stop. */
  on_required(listener: () => void): () => void
  required(): boolean
}

export function createClientUpdateFlag(): ClientUpdateFlag {
  let required = false
  const subscribers = new Set<() => void>()
  return {
    mark() {
      if (required) return
      required = true
      for (const subscriber of [...subscribers]) subscriber()
    },
    on_required(listener) {
      subscribers.add(listener)
      return () => void subscribers.delete(listener)
    },
    required: () => required,
  }
}
