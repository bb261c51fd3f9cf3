// The page's side of the pallet worker: a fresh module worker for every calculation, which ends at its
// first answer or when the page stops it.

import type { RunWorker } from './runWorker'
import { parse_pallets_reply, PALLETS_FAILED, type PalletsReply, type PalletsRequest } from './palletsProtocol'

export function create_pallets_worker(): RunWorker {
  return new Worker(new URL('./pallets.worker.ts', import.meta.url), { type: 'module', name: 'pallets.worker' })
}

export interface PalletBuildRun {
  /** "Stop calculation": terminates the worker; no answer follows. */
  stop(): void
}

/**
 * Starts one calculation. `onAnswer` is called at most once: with the worker's reply, or with the general
 * failure when the worker cannot be created, fails to run or answers with a message of another shape.
 */
export function start_pallet_build(request: PalletsRequest, onAnswer: (reply: PalletsReply) => void, createWorker: () => RunWorker = create_pallets_worker): PalletBuildRun {
  let worker: RunWorker | null = null
  const finish = (reply: PalletsReply) => {
    if (!worker) return
    worker.terminate()
    worker = null
    onAnswer(reply)
  }
  try {
    worker = createWorker()
    worker.onmessage = (event) => {
      let reply: PalletsReply
      try {
        reply = parse_pallets_reply(event.data)
      } catch {
        reply = { error: PALLETS_FAILED }
      }
      finish(reply)
    }
    worker.onerror = () => finish({ error: PALLETS_FAILED })
    worker.postMessage(request)
  } catch {
    worker?.terminate()
    worker = null
    onAnswer({ error: PALLETS_FAILED })
  }
  return {
    stop: () => {
      worker?.terminate()
      worker = null
    },
  }
}
