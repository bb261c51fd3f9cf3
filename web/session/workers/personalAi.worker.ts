// The personal AI proposal worker: one request per worker; the page terminates it after the answer.

import { answer_proposal } from './personalAiService'

declare const self: DedicatedWorkerGlobalScope

self.onmessage = (event: MessageEvent<unknown>) => {
  self.postMessage(answer_proposal(event.data))
}
