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
]
