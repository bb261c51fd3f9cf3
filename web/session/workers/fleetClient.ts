// The page's side of the fleet selection worker: a fresh module worker for every search, which reports its
// progress and ends at its first result or error, or when the page stops it.

import type { FleetSearchResult } from '../../engine/solvers/fleetOptions'
import type { FleetSearchProgress } from '../../engine/solvers/fleetSearch'
import type { RunWorker } from './runWorker'
import { parse_fleet_reply, type FleetReply, type FleetRequest } from './fleetProtocol'

export function create_fleet_worker(): RunWorker {
  return new Worker(new URL('./fleet.worker.ts', import.meta.url), { type: 'module', name: 'fleet-selection.worker' })
}

/** `failed`: the worker could not run or answered with a message of another shape. */
export type FleetAnswer = { result: FleetSearchResult } | { error: string } | { failed: true }

export interface FleetSearchListener {
  onProgress(progress: FleetSearchProgress): void
  /** Called at most once: the result, the worker's error, or its failure. */
  onAnswer(answer: FleetAnswer): void
}

export interface FleetSearchRun {
  /** Terminates the worker; nothing more is reported. */
  stop(): void
}

/** Starts one search; throws when the worker cannot be created, so the caller can say the search did not start. */
export function start_fleet_search(request: FleetRequest, listener: FleetSearchListener, createWorker: () => RunWorker = create_fleet_worker): FleetSearchRun {
  let worker: RunWorker | null = createWorker()
  const finish = (answer: FleetAnswer) => {
    if (!worker) return
    worker.terminate()
    worker = null
    listener.onAnswer(answer)
  }
  worker.onmessage = (event) => {
    if (!worker) return
    let reply: FleetReply
    try {
      reply = parse_fleet_reply(event.data)
    } catch {
      finish({ failed: true })
      return
    }
    if ('progress' in reply) listener.onProgress(reply.progress)
    else finish(reply)
  }
  worker.onerror = () => finish({ failed: true })
  try {
    worker.postMessage(request)
  } catch (error) {
    worker.terminate()
    worker = null
    throw error
  }
  return {
    stop: () => {
      worker?.terminate()
      worker = null
    },
  }
}
