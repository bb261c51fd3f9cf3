// The root's one background worker: starting a run terminates the worker that held the slot before.

import type { RunWorker } from '../workers/runWorker'

export class WorkerSlot {
  private worker: RunWorker | null = null

  constructor(private readonly create: () => RunWorker) {}

  /** Terminates the present worker and puts a new one in the slot; throws when the worker cannot be created. */
  start(): RunWorker {
    this.terminate()
    const worker = this.create()
    this.worker = worker
    return worker
  }

  holds(worker: RunWorker): boolean {
    return this.worker === worker
  }

  /** Empties the slot if it still holds `worker`; the worker is terminated either way. */
  release(worker: RunWorker): void {
    worker.terminate()
    if (this.worker === worker) this.worker = null
  }

  terminate(): void {
    const worker = this.worker
    this.worker = null
    worker?.terminate()
  }
}
