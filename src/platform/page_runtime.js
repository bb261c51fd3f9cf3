// Page runtime of the Stowra shell, injected into the top frame at document
// start, before any page script runs. The page's desktop bridge uses it as
// window.__STOWRA_HOST__ (its side of the contract: web/platform/host_runtime.ts):
//   invoke(command, args)            POSTs to ipc://localhost/<command>. `args` is a
//                                    JSON-able object (sent as application/json) or an
//                                    ArrayBuffer / typed array (sent as raw bytes). Resolves
//                                    to the parsed JSON reply, or an ArrayBuffer for a raw
//                                    reply; a bridge-level refusal rejects with an Error
//                                    whose message is the refusal text.
//   registerCallback(fn, once)       registers fn and returns its numeric id
//   unregisterCallback(id)           forgets a registered callback
//   unregisterListener(event, id)    stops delivery to listener `id` at once, before
//                                    "plugin:event|unlisten" reaches the shell
// The shell delivers an event to a listener registered through "plugin:event|listen"
// by calling deliverEvent, which runs the listener's handler with
// { event, id, payload }.
// It also tells the shell of each key and button event the page takes (the message
// handler stowraInputTaken), so that the shell can keep keys and clicks in order.
(() => {
  'use strict'
  if (Object.prototype.hasOwnProperty.call(window, '__STOWRA_HOST__')) return

  // Kept from before any page script runs, so a page that replaces fetch or
  // JSON cannot change how commands travel.
  const post = window.fetch.bind(window)
  const parseJson = JSON.parse
  const stringify = JSON.stringify
  const callbacks = new Map()
  const removedListeners = new Set()
  let nextCallback = 1

  function registerCallback(fn, once = false) {
    if (typeof fn !== 'function') throw new TypeError('callback must be a function')
    const id = nextCallback++
    callbacks.set(id, { fn, once: once === true })
    return id
  }

  function unregisterCallback(id) {
    callbacks.delete(id)
  }

  function runCallback(id, data) {
    const entry = callbacks.get(id)
    if (!entry) return
    if (entry.once) callbacks.delete(id)
    entry.fn(data)
  }

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value)
  }

  // A reply frame announces its length: receiving it straight into a buffer
  // of that size skips the gathering and joining arrayBuffer() does, which is
  // a large share of the time for frames of tens of MiB.
  async function readFrame(response) {
    const length = Number(response.headers.get('Content-Length'))
    if (!Number.isSafeInteger(length) || length <= 0 || !response.body) return response.arrayBuffer()
    const bytes = new Uint8Array(length)
    const reader = response.body.getReader()
    let filled = 0
    for (;;) {
      const { done, value } = await reader.read()
      if (done) break
      if (value.length > length - filled) {
        await reader.cancel()
        throw new Error('reply frame longer than announced')
      }
      bytes.set(value, filled)
      filled += value.length
    }
    if (filled !== length) throw new Error('reply frame shorter than announced')
    return bytes.buffer
  }

  async function invoke(command, args = {}) {
    const raw = isBytes(args)
    const response = await post('ipc://localhost/' + encodeURIComponent(command), {
      method: 'POST',
      headers: { 'Content-Type': raw ? 'application/octet-stream' : 'application/json' },
      body: raw ? args : stringify(args),
    })
    if (!response.ok) throw new Error(await response.text())
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim()
    if (type === 'application/json') return parseJson(await response.text())
    if (type === 'application/octet-stream') return readFrame(response)
    return response.text()
  }

  function unregisterListener(_event, eventId) {
    removedListeners.add(eventId)
  }

  function deliverEvent(message) {
    if (removedListeners.has(message.id)) return
    runCallback(message.handler, { event: message.event, id: message.id, payload: message.payload })
  }

  // The shell holds a click made after keys until the page has taken those keys, and keys made after a
  // click until the page has taken the click, so that neither overtakes the other. Each key and button
  // event from the user is acknowledged as its dispatch begins: these listeners are the window's first in
  // the capture phase, so no page listener can stop them first. One press or release reaches the page as
  // a pointer event, a mouse event or both (the same moment): it is acknowledged once.
  const inputTaken = window.webkit?.messageHandlers?.stowraInputTaken
  if (inputTaken) {
    const acknowledgeKey = (event) => {
      if (event.isTrusted) inputTaken.postMessage('key')
    }
    window.addEventListener('keydown', acknowledgeKey, true)
    window.addEventListener('keyup', acknowledgeKey, true)
    const lastButton = { down: -1, up: -1 }
    const acknowledgeButton = (phase) => (event) => {
      if (!event.isTrusted || lastButton[phase] === event.timeStamp) return
      lastButton[phase] = event.timeStamp
      inputTaken.postMessage('button')
    }
    for (const [type, phase] of [
      ['pointerdown', 'down'],
      ['mousedown', 'down'],
      ['pointerup', 'up'],
      ['mouseup', 'up'],
    ])
      window.addEventListener(type, acknowledgeButton(phase), true)
  }

  Object.defineProperty(window, '__STOWRA_HOST__', {
    value: Object.freeze({ invoke, registerCallback, unregisterCallback, unregisterListener, deliverEvent }),
    writable: false,
    configurable: false,
    enumerable: false,
  })
})()
