// The fleet selection worker: one search per worker; the page terminates it to stop.

import { handle_fleet_message } from './fleetService'

declare const self: DedicatedWorkerGlobalScope

self.onmessage = (event: MessageEvent<unknown>) => {
  handle_fleet_message(event.data, (reply) => self.postMessage(reply))
}
