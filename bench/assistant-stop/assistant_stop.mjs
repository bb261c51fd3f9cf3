// Drives the real program's assistant through WebDriver against a fake AI service that never answers a
// chat: each chat is sent, reaches the service, and is stopped from the composer. The settle time is taken
// in the page with the page's own clock; the drop time is the stop's click to the service seeing the
// connection closed, both on the wall clock. Prints one JSON line on stdout.
import { startProgram } from '../../tests/e2e/harness.mjs'
import { pageShows } from '../../tests/e2e/page.mjs'
import { ASSISTANT_KEY, CANCELLED, STOP_AND_MEASURE, openAssistantWithKey, sendMessage } from '../../tests/e2e/support/assistantPage.mjs'
import { startFakeAi } from '../../tests/e2e/support/fakeAi.mjs'

// Every run counts, the first too: a user's first stop is the one most likely to be slow.
const RUNS = 10

const sorted = (xs) => [...xs].sort((a, b) => a - b)
const median = (xs) => {
  const s = sorted(xs)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
// Nearest rank: with ten runs the 95th percentile is the slowest.
const percentile = (xs, p) => {
  const s = sorted(xs)
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)]
}
const round = (x) => Math.round(x * 1000) / 1000

const ai = await startFakeAi({ key: ASSISTANT_KEY })
ai.holdChat()
try {
  const program = await startProgram(process.argv[2], { keyring: true, services: { aiOrigin: ai.origin, caFile: ai.caFile } })
  try {
    await openAssistantWithKey(program)
    const settle = []
    const drop = []
    for (let run = 0; run < RUNS; run++) {
      await sendMessage(program, `Stop me, please (${run + 1}).`)
      await program.waitFor(() => ai.chats().length, (n) => n === run + 1, 30_000, `chat ${run + 1} never reached the service`)
      const { settleMs, clickedAt } = await program.executeAsync(STOP_AND_MEASURE)
      const closedAt = await program.waitFor(() => ai.chats()[run].closedAt, (at) => at !== null, 10_000, `the service still holds chat ${run + 1}`)
      if (run === 0) await pageShows(program, CANCELLED)
      settle.push(settleMs)
      drop.push(closedAt - clickedAt)
      console.error(`run ${run + 1}: settled ${round(settleMs)} ms, dropped ${closedAt - clickedAt} ms`)
    }
    if (ai.chats().length !== RUNS) throw new Error(`the service saw ${ai.chats().length} chats for ${RUNS} sent`)
    console.log(
      JSON.stringify({
        stopSettleP50Ms: round(median(settle)),
        stopSettleP95Ms: round(percentile(settle, 95)),
        stopSettleMaxMs: round(Math.max(...settle)),
        brokerDropMs: round(median(drop)),
        runs: RUNS,
      }),
    )
  } finally {
    await program.stop()
  }
} finally {
  await ai.close()
}
