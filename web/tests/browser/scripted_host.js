// A scripted double of the page runtime that the native shell injects at
// document start (see web/host/bridge/hostRuntime.ts for the contract). Used
// only by tests: the browser runner injects this file before the page loads,
// and Vitest suites import it to drive the bridge without a native shell.
//
// It is a classic script without imports or exports, so that it can run as an
// init script in the browser; it defines two globals:
//   createScriptedHost(config) -> runtime object (also carries the controls)
//   installScriptedHost(config) -> the same, installed as window.__STOWRA_HOST__
//
// config.commands maps a command name to an answer, or to a list of answers
// given to successive calls (the last one repeats). An answer is one of
//   { reply: <JSON value> }                 the JSON reply of a 200 response
//   { frame: { header, payload } }          an IPC frame; payload is a text
//                                           (sent as UTF-8) or a list of bytes
//   { refuse: "message" }                   a bridge-level refusal: the promise
//                                           rejects with an Error of that message
//   { hang: true }                          never answers
//   { byRoute: { "<METHOD> <path>": ... } } for a command whose record has a
//                                           method and a path (cloud_request):
//                                           the answer (or list) of that route
// and may add { delayMs: n } before answering, { held: true } to answer only once
// the case calls release(command), and { emit: [{ event, payload }] } to send
// events right after the reply has been delivered.
// A command without an entry is refused with "command not scripted: <name>".
// Event listening ("plugin:event|listen", "plugin:event|unlisten") is served
// by the host itself; an entry { refuse } for it makes it fail instead.
//
// Controls on the runtime object: calls (every invoke as { command, args },
// frames as { command, frame: { header, payload: [bytes] } }), emit(event,
// payload) -> number of listeners reached (delivered through deliverEvent, as
// the shell delivers), listenerCount(event), release(command) -> lets the held
// answers of that command go, the waiting ones and every later one, until
// hold(command) makes the later ones wait again, script(command, answer) -> sets the answer (or list)
// of a command from inside the page, for a case whose answer of tens of megabytes is made there
// rather than sent over as the text of an init script.
;(function (scope) {
  'use strict'

  function encodeHostFrame(header, payload) {
    var head = new TextEncoder().encode(JSON.stringify(header))
    var body = typeof payload === 'string' ? new TextEncoder().encode(payload) : Uint8Array.from(payload || [])
    var out = new Uint8Array(4 + head.length + body.length)
    new DataView(out.buffer).setUint32(0, head.length, true)
    out.set(head, 4)
    out.set(body, 4 + head.length)
    return out.buffer
  }

  // The payload's list of bytes is made when it is first read: a recovery commit carries the whole
  // workspace, and most cases only count or never read them.
  function decodeCallFrame(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    var n = view.getUint32(0, true)
    var header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + n)))
    var body = bytes.slice(4 + n)
    var payload = null
    var frame = { header: header }
    Object.defineProperty(frame, 'payload', {
      enumerable: true,
      get: function () {
        return payload || (payload = Array.from(body))
      },
    })
    return frame
  }

  function createScriptedHost(config) {
    var commands = (config && config.commands) || {}
    var callbacks = new Map()
    var listeners = []
    var removed = new Set()
    var nextId = 1
    var served = {}
    var calls = []
    var gates = {}

    // A held answer waits on its command's gate: a case opens it when the page has done what it
    // must while the host is still busy, however long a loaded machine took to get there.
    function gate(command) {
      if (!gates[command]) {
        var open
        var promise = new Promise(function (resolve) {
          open = resolve
        })
        gates[command] = { promise: promise, open: open }
      }
      return gates[command]
    }

    function answerFor(command, args) {
      var key = command
      var entry = commands[command]
      var record = args && args.input ? args.input : args
      if (entry && entry.byRoute && record && typeof record.path === 'string') {
        key = command + ' ' + record.method + ' ' + record.path
        entry = entry.byRoute[record.method + ' ' + record.path]
      }
      if (!Array.isArray(entry)) return entry
      var index = Math.min(served[key] || 0, entry.length - 1)
      served[key] = (served[key] || 0) + 1
      return entry[index]
    }

    function deliverEvent(message) {
      if (removed.has(message.id)) return false
      var callback = callbacks.get(message.handler)
      if (!callback) return false
      callback({ event: message.event, id: message.id, payload: message.payload })
      return true
    }

    function emit(event, payload) {
      var reached = 0
      listeners.slice().forEach(function (listener) {
        if (listener.event !== event) return
        if (deliverEvent({ event: event, id: listener.id, handler: listener.handler, payload: payload })) reached += 1
      })
      return reached
    }

    function later(ms) {
      return new Promise(function (resolve) {
        setTimeout(resolve, ms || 0)
      })
    }

    function invoke(command, args) {
      if (args instanceof Uint8Array) calls.push({ command: command, frame: decodeCallFrame(args) })
      else calls.push({ command: command, args: JSON.parse(JSON.stringify(args)) })

      var override = commands[command]
      if (override && 'refuse' in override) return Promise.reject(new Error(override.refuse))
      if (command === 'plugin:event|listen') {
        var id = nextId++
        listeners.push({ id: id, event: args.event, target: args.target, handler: args.handler })
        return Promise.resolve(id)
      }
      if (command === 'plugin:event|unlisten') {
        listeners = listeners.filter(function (l) {
          return !(l.event === args.event && l.id === args.eventId)
        })
        return Promise.resolve(null)
      }

      var answer = answerFor(command, args)
      if (!answer) return Promise.reject(new Error('command not scripted: ' + command))
      if (answer.hang) return new Promise(function () {})
      return (answer.held ? gate(command).promise : Promise.resolve())
        .then(function () {
          return later(answer.delayMs)
        })
        .then(function () {
          if (answer.emit) {
            later(0).then(function () {
              answer.emit.forEach(function (e) {
                emit(e.event, e.payload)
              })
            })
          }
          if ('refuse' in answer) throw new Error(answer.refuse)
          if ('frame' in answer) return encodeHostFrame(answer.frame.header, answer.frame.payload)
          return JSON.parse(JSON.stringify(answer.reply === undefined ? null : answer.reply))
        })
    }

    return {
      invoke: invoke,
      registerCallback: function (callback, once) {
        var id = nextId++
        callbacks.set(
          id,
          once
            ? function (message) {
                callbacks.delete(id)
                callback(message)
              }
            : callback,
        )
        return id
      },
      unregisterCallback: function (id) {
        callbacks.delete(id)
      },
      unregisterListener: function (_event, eventId) {
        removed.add(eventId)
      },
      deliverEvent: deliverEvent,
      calls: calls,
      emit: emit,
      release: function (command) {
        gate(command).open()
      },
      hold: function (command) {
        delete gates[command]
      },
      script: function (command, answer) {
        commands[command] = answer
        delete served[command]
      },
      listenerCount: function (event) {
        return listeners.filter(function (l) {
          return l.event === event
        }).length
      },
    }
  }

  scope.createScriptedHost = createScriptedHost
  scope.installScriptedHost = function (config) {
    var host = createScriptedHost(config)
    scope.__STOWRA_HOST__ = host
    return host
  }
})(globalThis)
