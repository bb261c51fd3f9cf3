// The tests' stand-ins for the page's workers, which Node does not offer and the browser fixtures script:
// one worker double that records what its client does and answers when the test says, one that runs a
// worker's handler in this thread, and the real calculation runs over scripted workers.
import type { Plan, Project } from '../../engine/core/model'
import { create_calculation } from '../../session/calculation'
import type { RunWorker } from '../../session/workers/runWorker'
import type { CalculationsFactory } from '../../session/store/store'

/**
 * A worker that records every message posted to it (a copy, as a real worker gets one) and how often it
 * was terminated; `reply` and `fail` answer as the worker's handler would. `onPost`, when given, is
 * called with each message posted; without it the worker never answers by itself.
 */
export class FakeWorker implements RunWorker {
  posted: unknown[] = []
  terminated = 0
  onmessage: ((event: MessageEvent) => void) | null = null
  onerror: ((event: ErrorEvent) => void) | null = null

  constructor(private readonly onPost?: (message: unknown, worker: FakeWorker) => void) {}

  postMessage(message: unknown): void {
    const copy = structuredClone(message)
    this.posted.push(copy)
    this.onPost?.(copy, this)
  }
  terminate(): void {
    this.terminated += 1
  }
  reply(data: unknown): void {
    this.onmessage?.({ data } as MessageEvent)
  }
  fail(): void {
    this.onerror?.({} as ErrorEvent)
  }
}

/** A worker that runs `handle` (the worker's own handler) in this thread and answers a microtask later. */
export function inlineWorker(handle: (message: unknown) => unknown): FakeWorker {
  return new FakeWorker((message, worker) => queueMicrotask(() => worker.reply(handle(message))))
}

/** A search request as the runs post it to their worker. */
export interface SearchRequest {
  operation: string
  project: Project
  current: Plan
}

export interface ScriptedRuns {
  calculations: CalculationsFactory
  /** The operation of every request posted, and whether its worker has been terminated since. */
  requests: () => { operation: string; terminated: boolean }[]
}

/**
 * The real runs over scripted packing workers: `answer` gets each worker and the request posted to it, a
 * task later, and replies through `worker.reply` as the worker would, now or when the test says.
 */
export function scriptedRuns(answer: (worker: FakeWorker, request: SearchRequest) => void): ScriptedRuns {
  const posted: { worker: FakeWorker; operation: string }[] = []
  const calculations: CalculationsFactory = (host) =>
    create_calculation(host, {
      createWorker: () =>
        new FakeWorker((message, worker) => {
          const request = message as SearchRequest
          posted.push({ worker, operation: request.operation })
          setTimeout(() => answer(worker, request), 0)
        }),
    })
  return { calculations, requests: () => posted.map(({ worker, operation }) => ({ operation, terminated: worker.terminated > 0 })) }
}
