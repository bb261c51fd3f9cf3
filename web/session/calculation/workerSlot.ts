// The root's one background worker: starting a run terminates the worker that held the slot before.

import type { PackingWorker } from './host'

export class WorkerSlot {
  private worker: PackingWorker | null = null

  constructor(private readonly create: () => PackingWorker) {}

  /** Terminates the present worker and puts a new one in the slot; throws when the worker cannot be created. */
  start(): PackingWorker {
    this.terminate()
    const worker = this.create()
    this.worker = worker
    return worker
  }

  holds(worker: PackingWorker): boolean {
    return this.worker === worker
  }

  /** Empties the slot if it still holds `worker`; the worker is terminated either way. */
  release(worker: PackingWorker): void {
    worker.terminate()
    if (this.worker === worker) this.worker = null
  }

  terminate(): void {
    const worker = this.worker
    this.worker = null
    worker?.terminate()
  }
}
