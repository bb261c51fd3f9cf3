// The personal AI assistant on the real program, through its native AI broker, against a loopback fake of
// the AI service: a chat completes with the stored key; a stop ends a running chat at once and the broker
// drops the request; with no service reachable the panel says so and the project stays as it was.
import { check, sleep, withProgram } from '../harness.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { click, fill, pageShows, until } from '../page.mjs'
import { startFakeAi, unreachableOrigin } from '../support/fakeAi.mjs'

const KEY = 'sk-or-v1-e2eAssistantKey_0123456789'
const NO_SERVICE = 'Could not reach OpenRouter. Check your connection. There is no automatic retry.'
const CANCELLED = 'The request was cancelled or timed out. OpenRouter may have charged it; check your activity before retrying.'

// Page side: the assistant's message typed as a user types it.
const TYPE_MESSAGE = `
  const field = [...document.querySelectorAll('dialog[open] textarea')].find((t) => t.getAttribute('aria-label') === 'Message to the AI')
  if (!field) return false
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, arguments[0])
  field.dispatchEvent(new Event('input', { bubbles: true }))
  return true`

const MODEL_CHOSEN = `return document.querySelector('#assistant-model')?.value === 'vendor/fake-model'`

// Page side: presses Stop and measures, on the page's own clock, how long until the composer offers Send again.
const STOP_AND_MEASURE = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  const buttons = () => [...dialog.querySelectorAll('.assistant__composer button')].map((b) => b.textContent.trim())
  const stop = [...dialog.querySelectorAll('.assistant__composer button')].find((b) => b.textContent.trim() === 'Stop')
  if (!stop) throw new Error('no Stop button while the chat runs: ' + buttons().join(', '))
  const settled = () => buttons().includes('Send')
  const start = performance.now()
  stop.click()
  await new Promise((resolve, reject) => {
    if (settled()) return resolve()
    const observer = new MutationObserver(() => {
      if (!settled()) return
      observer.disconnect()
      resolve()
    })
    observer.observe(dialog, { childList: true, subtree: true, characterData: true })
    setTimeout(() => reject(new Error('the composer never settled')), 10000)
  })
  return performance.now() - start`

const readWorkspace = async (p) => {
  const copy = await p.executeAsync(READ_RECOVERY_COPY)
  return JSON.stringify(JSON.parse(copy.envelope).data.workspace)
}

/** The demo project with its plan, the key saved for this session, the assistant open on the fake's model. */
async function openAssistantWithKey(p) {
  await click(p, 'Load demo data', { prefix: true })
  await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport units.', 60_000)
  await click(p, 'Personal AI', { within: 'body' })
  await pageShows(p, 'Your OpenRouter key', 30_000)
  await fill(p, 'Paste the key', KEY)
  await click(p, 'Save key')
}

async function sendMessage(p, text) {
  await until(p, TYPE_MESSAGE, [text], 'the message field is missing')
  await click(p, 'Send')
}

const withFake = async (body) => {
  const ai = await startFakeAi({ key: KEY })
  try {
    await body(ai)
  } finally {
    await ai.close()
  }
}

export const tests = [
  {
    name: 'a chat sent through the native broker completes with the stored key',
    timeoutMs: 180_000,
    run: (binary) =>
      withFake((ai) =>
        withProgram(
          binary,
          async (p) => {
            await openAssistantWithKey(p)
            await until(p, MODEL_CHOSEN, [], 'the fake service’s model was never listed', 30_000)
            await sendMessage(p, 'Is anything left to change?')
            await pageShows(p, 'Nothing to change.', 30_000)
            await pageShows(p, 'Cost: $0.0012')
            const chats = ai.chats()
            check(chats.length === 1, `the service saw ${chats.length} chats`)
            check(chats[0].authorized, 'the chat did not carry the stored key')
            check(chats[0].body?.model === 'vendor/fake-model', 'the chat asked for another model')
            check(!(await p.execute('return document.body.innerHTML')).includes(KEY), 'the page shows the key')
          },
          { keyring: true, services: { aiOrigin: ai.origin, caFile: ai.caFile } },
        ),
      ),
  },
  {
    name: 'a stop ends a running chat within 100 ms and the broker drops the request',
    timeoutMs: 180_000,
    run: (binary) =>
      withFake(async (ai) => {
        ai.holdChat()
        await withProgram(
          binary,
          async (p) => {
            await openAssistantWithKey(p)
            await until(p, MODEL_CHOSEN, [], 'the fake service’s model was never listed', 30_000)
            await sendMessage(p, 'Take your time.')
            await p.waitFor(() => ai.chats().length, (n) => n === 1, 30_000, 'the chat never reached the service')
            const gap = await p.executeAsync(STOP_AND_MEASURE)
            check(gap < 100, `the page settled ${Math.round(gap)} ms after the stop`)
            await pageShows(p, CANCELLED)
            await p.waitFor(() => ai.chats()[0].closedAt, (at) => at !== null, 10_000, 'the service still holds the stopped request')
            check(ai.chats().length === 1, 'the stopped chat was sent again')
          },
          { keyring: true, services: { aiOrigin: ai.origin, caFile: ai.caFile } },
        )
      }),
  },
  {
    name: 'with no service reachable the panel says so and the project stays as it was',
    timeoutMs: 180_000,
    run: async (binary) => {
      const origin = await unreachableOrigin()
      await withProgram(
        binary,
        async (p) => {
          await click(p, 'Load demo data', { prefix: true })
          await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport units.', 60_000)
          // The recovery copy follows each change after a short pause.
          await sleep(2_000)
          const before = await readWorkspace(p)
          await click(p, 'Personal AI', { within: 'body' })
          await pageShows(p, 'Your OpenRouter key', 30_000)
          await fill(p, 'Paste the key', KEY)
          await click(p, 'Save key')
          await pageShows(p, NO_SERVICE, 30_000)
          await until(p, TYPE_MESSAGE, ['Add a second van'], 'the message field is missing')
          const sendable = await p.execute(
            "return [...document.querySelectorAll('dialog[open] .assistant__composer button')].some((b) => b.textContent.trim() === 'Send' && !b.disabled)",
          )
          check(!sendable, 'a message can be sent without a model list')
          await sleep(2_000)
          check((await readWorkspace(p)) === before, 'the workspace changed')
        },
        { keyring: true, services: { aiOrigin: origin } },
      )
    },
  },
]
