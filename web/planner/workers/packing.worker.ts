// The packing worker: one request per worker, computed synchronously; the page terminates it to stop.

import { handle_packing_request, type PackingReply, type PackingRequest } from './packingRequests'

const scope = self as unknown as { onmessage: ((event: MessageEvent<PackingRequest>) => void) | null; postMessage: (reply: PackingReply) => void }

scope.onmessage = (event) => handle_packing_request(event.data, (reply) => scope.postMessage(reply))
