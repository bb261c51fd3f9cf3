// The part of a Worker that the page's runs use: a real module Worker fits, and tests pass a double.

export interface RunWorker {
  postMessage(message: unknown): void
  terminate(): void
  onmessage: ((event: MessageEvent) => void) | null
  onerror: ((event: ErrorEvent) => void) | null
}
