// The `ipc` transport in the real web view: the permission check, the event
// service's own commands, the reply headers the page relies on and large
// frames both ways.
import { FRAME_CODEC } from '../frames.mjs'
import { check, withSharedProgram } from '../harness.mjs'

// One program serves every case: each subscribes and unsubscribes its own listener.
export const tests = [
  {
    name: 'an ungranted name is refused at the bridge level',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        const result = await p.executeAsync(`
          const out = {}
          for (const name of ['window_create', 'plugin:window|close', 'Bridge_version']) {
            try { await window.__STOWRA_HOST__.invoke(name, {}); out[name] = 'resolved' }
            catch (e) { out[name] = String(e) }
          }
          return out`)
        for (const [name, outcome] of Object.entries(result))
          check(outcome === 'Error: command not allowed', `${name}: ${outcome}`)
      }),
  },
  {
    name: 'event listening is served by the shell with exposed JSON replies',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        const result = await p.executeAsync(`${FRAME_CODEC}
          const rt = window.__STOWRA_HOST__
          const handler = rt.registerCallback(() => {})
          const eventId = await rt.invoke('plugin:event|listen', { event: 'desktop:menu', target: { kind: 'Any' }, handler })
          const raw = await fetch('ipc://localhost/' + encodeURIComponent('plugin:event|unlisten'), {
            method: 'POST', headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ event: 'desktop:menu', eventId }),
          })
          return { eventId, status: raw.status, type: raw.headers.get('Content-Type'), body: await raw.text() }`)
        check(Number.isInteger(result.eventId) && result.eventId > 0, `listen answered ${result.eventId}`)
        check(result.status === 200, `unlisten status ${result.status}`)
        check(result.type === 'application/json', `content type ${result.type}`)
        check(result.body === 'null', `unlisten body ${result.body}`)
      }),
  },
  {
    name: 'an event emitted by a command task reaches the page listener until it unlistens',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        // credential_remove runs as a task and announces the key status to every web view.
        const result = await p.executeAsync(`${FRAME_CODEC}
          const rt = window.__STOWRA_HOST__
          const heard = []
          const handler = rt.registerCallback((message) => heard.push(message))
          const eventId = await rt.invoke('plugin:event|listen',
            { event: 'desktop:credential-status', target: { kind: 'Any' }, handler })
          const remove = () => rt.invoke('credential_remove', { input: { provider: 'openrouter' } })
          const settle = () => new Promise((r) => setTimeout(r, 300))
          const first = await remove()
          for (let i = 0; i < 50 && heard.length === 0; i++) await settle()
          const afterFirst = heard.length
          await rt.invoke('plugin:event|unlisten', { event: 'desktop:credential-status', eventId })
          await remove()
          await settle()
          return { first, eventId, heard, afterFirst }`)
        check(result.first?.ok === true, `credential_remove answered ${JSON.stringify(result.first)}`)
        check(result.afterFirst === 1, `heard ${result.afterFirst} events before unlisten`)
        const message = result.heard[0]
        check(message.event === 'desktop:credential-status' && message.id === result.eventId,
          `message ${JSON.stringify(message)}`)
        check(message.payload?.provider === 'openrouter', `payload ${JSON.stringify(message.payload)}`)
        check(result.heard.length === 1, 'an event arrived after unlisten')
      }),
  },
  {
    name: 'a frame of several MiB crosses the bridge byte for byte both ways',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        // The recovery store keeps an envelope as it was sent and gives it
        // back in a reply frame; 9 MiB spans several of the host's read
        // blocks, and the varied bytes of the filler catch a shifted block.
        const result = await p.executeAsync(`${FRAME_CODEC}
          const rt = window.__STOWRA_HOST__
          const encoder = new TextEncoder()
          const head = encoder.encode('{"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":{"filler":"')
          const tail = encoder.encode('"}}')
          const envelope = new Uint8Array(9 * 1024 * 1024 + 7)
          envelope.set(head, 0)
          for (let i = head.length; i < envelope.length - tail.length; i++) envelope[i] = 0x61 + ((i * 7 + (i >> 12)) % 26)
          envelope.set(tail, envelope.length - tail.length)
          const committed = await rt.invoke('recovery_commit',
            encodeFrame({ record: { fileName: 'Large.stowra', savedAt: '2026-01-01T00:00:00.000Z' } }, envelope))
          const reply = await rt.invoke('recovery_read', {})
          const { header, payload } = decodeFrame(reply)
          let firstDifference = payload.length === envelope.length ? -1 : Math.min(payload.length, envelope.length)
          for (let i = 0; i < payload.length && firstDifference < 0; i++) if (payload[i] !== envelope[i]) firstDifference = i
          return { committed, isBuffer: reply instanceof ArrayBuffer, status: header.status,
                   length: payload.length, expected: envelope.length, firstDifference }`)
        check(result.committed?.ok === true, `recovery_commit answered ${JSON.stringify(result.committed)}`)
        check(result.isBuffer, 'a reply frame reaches the page as an ArrayBuffer')
        check(result.status === 'ready', `recovery_read status ${result.status}`)
        check(result.length === result.expected, `payload ${result.length} bytes, sent ${result.expected}`)
        check(result.firstDifference === -1, `payload differs from byte ${result.firstDifference}`)
      }),
  },
]
