// The personal AI assistant on the real program, through its native AI broker, against a loopback fake of
// the AI service: a chat completes with the stored key; a stop ends a running chat at once and the broker
// drops the request; with no service reachable the panel says so and the project stays as it was.
import { check, sleep, withProgram } from '../harness.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { click, fill, pageShows, until } from '../page.mjs'
import { ASSISTANT_KEY as KEY, CANCELLED, STOP_AND_MEASURE, TYPE_MESSAGE, openAssistantWithKey, sendMessage } from '../support/assistantPage.mjs'
import { startFakeAi, unreachableOrigin } from '../support/fakeAi.mjs'

const NO_SERVICE = 'Could not reach OpenRouter. Check your connection. There is no automatic retry.'

const readWorkspace = async (p) => {
  const copy = await p.executeAsync(READ_RECOVERY_COPY)
  return JSON.stringify(JSON.parse(copy.envelope).data.workspace)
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
    name: 'a stop ends a running chat at once, without waiting for the service, and the broker drops the request',
    timeoutMs: 180_000,
    run: (binary) =>
      withFake(async (ai) => {
        ai.holdChat()
        await withProgram(
          binary,
          async (p) => {
            await openAssistantWithKey(p)
            await sendMessage(p, 'Take your time.')
            await p.waitFor(() => ai.chats().length, (n) => n === 1, 30_000, 'the chat never reached the service')
            // The service never answers a held chat: the composer settling is the stop's own doing.
            const { clickedAt } = await p.executeAsync(STOP_AND_MEASURE)
            await pageShows(p, CANCELLED)
            const closedAt = await p.waitFor(() => ai.chats()[0].closedAt, (at) => at !== null, 10_000, 'the service still holds the stopped request')
            check(closedAt >= clickedAt, 'the request was dropped before the stop')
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
