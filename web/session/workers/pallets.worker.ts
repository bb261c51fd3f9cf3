// The pallet worker: one request per worker; the page terminates it to stop.

import { handle_pallets_message } from './palletsService'

declare const self: DedicatedWorkerGlobalScope

self.onmessage = (event: MessageEvent<unknown>) => {
  void handle_pallets_message(event.data, (reply) => self.postMessage(reply))
}
