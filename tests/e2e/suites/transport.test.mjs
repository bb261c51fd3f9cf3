// The `ipc` transport in the real web view: the permission check, the event
// service's own commands and the reply headers the page relies on.
import { startProgram } from '../harness.mjs'

function check(condition, message) {
  if (!condition) throw new Error(message)
}

async function withProgram(binary, body) {
  const program = await startProgram(binary)
  try {
    await body(program)
  } finally {
    await program.stop()
  }
}

export const tests = [
  {
    name: 'an ungranted name is refused at the bridge level',
    run: (binary) =>
      withProgram(binary, async (p) => {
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
      withProgram(binary, async (p) => {
        const result = await p.executeAsync(`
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
      withProgram(binary, async (p) => {
        // credential_remove runs as a task and announces the key status to every web view.
        const result = await p.executeAsync(`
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
]
