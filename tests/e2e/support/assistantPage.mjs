// The personal AI assistant as the suites and the benchmarks reach it: opened on the demo project with a
// key saved, a message typed and sent, a running chat stopped from the composer.
import { click, fill, pageShows, until } from '../page.mjs'

/** The key the assistant is given; the fake service accepts it (startFakeAi({ key: ASSISTANT_KEY })). */
export const ASSISTANT_KEY = 'sk-or-v1-e2eAssistantKey_0123456789'

export const CANCELLED = 'The request was cancelled or timed out. OpenRouter may have charged it; check your activity before retrying.'

// Page side: the assistant's message typed as a user types it.
export const TYPE_MESSAGE = `
  const field = [...document.querySelectorAll('dialog[open] textarea')].find((t) => t.getAttribute('aria-label') === 'Message to the AI')
  if (!field) return false
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, arguments[0])
  field.dispatchEvent(new Event('input', { bubbles: true }))
  return true`

const MODEL_CHOSEN = `return document.querySelector('#assistant-model')?.value === 'vendor/fake-model'`

// Page side: presses Stop and waits until the composer offers Send again. Returns the time from the click
// to that moment on the page's own clock (settleMs) and the wall-clock moment of the click (clickedAt, as
// Date.now() gives it), to set beside what the service saw. A composer that never settles fails after 10 s.
export const STOP_AND_MEASURE = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  const buttons = () => [...dialog.querySelectorAll('.assistant__composer button')].map((b) => b.textContent.trim())
  const stop = [...dialog.querySelectorAll('.assistant__composer button')].find((b) => b.textContent.trim() === 'Stop')
  if (!stop) throw new Error('no Stop button while the chat runs: ' + buttons().join(', '))
  const settled = () => buttons().includes('Send')
  const clickedAt = Date.now()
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
  return { settleMs: performance.now() - start, clickedAt }`

/** The demo project with its plan, the key saved for this session, the assistant open on the fake's model. */
export async function openAssistantWithKey(p) {
  await click(p, 'Load demo data', { prefix: true })
  await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 60_000)
  await click(p, 'Personal AI', { within: 'body' })
  await pageShows(p, 'Your OpenRouter key', 30_000)
  await fill(p, 'Paste the key', ASSISTANT_KEY)
  await click(p, 'Save key')
  await until(p, MODEL_CHOSEN, [], 'the fake service’s model was never listed', 30_000)
}

export async function sendMessage(p, text) {
  await until(p, TYPE_MESSAGE, [text], 'the message field is missing')
  await click(p, 'Send')
}
