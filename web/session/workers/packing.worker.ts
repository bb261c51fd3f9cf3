// The packing worker: one request per worker, computed synchronously; the page terminates it to stop.

import { PACKING_OPERATIONS } from './packingOperations'
import { handle_packing_message } from './packingService'

declare const self: DedicatedWorkerGlobalScope

self.onmessage = (event: MessageEvent<unknown>) => {
  handle_packing_message(event.data, (reply) => self.postMessage(reply), PACKING_OPERATIONS)
}
