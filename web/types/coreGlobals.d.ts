// The runtime APIs the planner core may use: the ones every place it runs
// offers alike (the page, its workers, Node for tests and benchmarks). Only the
// core's own type check reads this file; it stands in for the DOM and Node
// libraries there, so a core module that reaches for the document, storage,
// the network or Node's modules does not compile.
export {}

declare global {
  type BufferSource = ArrayBufferView | ArrayBuffer

  interface URLSearchParams {
    get(name: string): string | null
    getAll(name: string): string[]
    has(name: string): boolean
    set(name: string, value: string): void
  }

  interface URL {
    readonly href: string
    readonly origin: string
    readonly username: string
    readonly password: string
    readonly protocol: string
    readonly host: string
    readonly hostname: string
    readonly pathname: string
    readonly searchParams: URLSearchParams
  }
  var URL: { new (url: string, base?: string): URL; prototype: URL }

  interface TextEncoder {
    encode(input?: string): Uint8Array<ArrayBuffer>
  }
  var TextEncoder: { new (): TextEncoder; prototype: TextEncoder }

  interface TextDecoder {
    decode(input?: BufferSource): string
  }
  var TextDecoder: { new (label?: string, options?: { fatal?: boolean; ignoreBOM?: boolean }): TextDecoder; prototype: TextDecoder }

  function structuredClone<T>(value: T): T
  function atob(data: string): string
  function btoa(data: string): string

  var performance: { now(): number }
  // Long work gives the thread back between slices; the callback runs in a later task.
  function setTimeout(callback: () => void, ms?: number): unknown
  // The same, as a message to a fresh channel where the runtime has one: no clamp on nested yields.
  var MessageChannel: (new () => { readonly port1: CorePort; readonly port2: CorePort }) | undefined
  interface CorePort {
    onmessage: (() => void) | null
    postMessage(message: null): void
    close(): void
  }

  interface Blob {
    readonly size: number
    arrayBuffer(): Promise<ArrayBuffer>
  }

  interface CryptoKey {
    readonly type: string
  }

  interface SubtleCrypto {
    digest(algorithm: string, data: BufferSource): Promise<ArrayBuffer>
    importKey(format: 'raw', keyData: BufferSource, algorithm: string, extractable: boolean, usages: string[]): Promise<CryptoKey>
    deriveKey(
      algorithm: { name: string; hash: string; salt: BufferSource; iterations: number },
      baseKey: CryptoKey,
      derivedKeyType: { name: string; length: number },
      extractable: boolean,
      usages: string[],
    ): Promise<CryptoKey>
    encrypt(algorithm: { name: string; iv: BufferSource; additionalData?: BufferSource; tagLength?: number }, key: CryptoKey, data: BufferSource): Promise<ArrayBuffer>
    decrypt(algorithm: { name: string; iv: BufferSource; additionalData?: BufferSource; tagLength?: number }, key: CryptoKey, data: BufferSource): Promise<ArrayBuffer>
  }

  var crypto: {
    readonly subtle: SubtleCrypto
    getRandomValues<T extends ArrayBufferView>(array: T): T
    randomUUID(): string
  }
}
