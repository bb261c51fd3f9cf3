// The table reader worker: one workbook per worker, read off the page's thread so that a large or
// hostile file never freezes the page; the page terminates the worker after its one reply.
import { read_workbook_message } from './tableReaderService'

declare const self: DedicatedWorkerGlobalScope

self.onmessage = (event: MessageEvent<unknown>) => {
  void read_workbook_message(event.data).then((reply) => self.postMessage(reply))
}
