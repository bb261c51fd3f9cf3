// The personal AI assistant on the real page against a scripted AI service: a message sent from the
// toolbar's "Personal AI" comes back as a proposal, the real proposal worker prepares the candidate, and
// applying it gives one history entry and one undo step, whose undo takes the applied mark back; a proposal
// below a long conversation is brought into view with its Apply; a worker that never answers is ended at
// 45 s; a restart for an update is refused while a reply is awaited, even with the dialog closed.
import assert from 'node:assert/strict'
import { credentialStatus, healthyHost } from './host_tables.js'
import { menuUndo, untilHost } from './host_waits.mjs'
import { pauseClock } from './page_clock.mjs'
import { copyCaughtUp } from './saving.mjs'
import { noticesFrom } from './notices.mjs'
import { comesWholeIntoView } from './page_frames.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))

const MODELS = {
  data: [
    {
      id: 'openai/gpt-4.1-mini',
      name: 'GPT-4.1 mini',
      supported_parameters: ['structured_outputs', 'temperature'],
      architecture: { output_modalities: ['text'] },
      pricing: { prompt: '0.0000004', completion: '0.0000016' },
      context_length: 1_000_000,
    },
  ],
}

const PROPOSAL = {
  kind: 'proposal',
  reply: 'I propose a second van.',
  questions: [],
  actions: [{ type: 'fleet', count: 2 }],
  goal: 'none',
}

// A plain answer whose text fills several lines, so that a few of them overflow the conversation's box.
const answer = (lead) => ({ kind: 'answer', reply: `${lead} ${'The van holds the boxes in two layers along its length, with room left at the doors. '.repeat(6)}`, questions: [], actions: [], goal: 'none' })

const chatReply = (reply, cost) => ({
  reply: { ok: true, value: { status: 200, body: { choices: [{ finish_reason: 'stop', message: { content: JSON.stringify(reply) } }], usage: { cost } }, cost } },
})

const PLAN_TABS = () => [...document.querySelectorAll('.plan-card [role=tab]')].map((tab) => tab.textContent.trim())

// Proposal workers are replaced by one that takes its request and never answers; the other workers stay real.
function silentProposalWorker() {
  const Real = window.Worker
  window.__proposalWorker = null
  function Worker(url, options) {
    if (options?.name !== 'personal-ai.worker') return new Real(url, options)
    const fake = { onmessage: null, onerror: null, posted: 0, terminated: false }
    fake.postMessage = () => void (fake.posted += 1)
    fake.terminate = () => void (fake.terminated = true)
    fake.addEventListener = () => {}
    fake.removeEventListener = () => {}
    window.__proposalWorker = fake
    return fake
  }
  Worker.prototype = Real.prototype
  window.Worker = Worker
}

const assistantHost = () =>
  healthyHost({
    credential_status: { reply: { ...credentialStatus, configured: true, storage: 'session', label: 'sk-or-v1-…abcd' } },
    recovery_commit: commits,
    ai_models: { reply: { ok: true, value: { status: 200, body: MODELS, cost: null } } },
    ai_chat: chatReply(PROPOSAL, 0.0021),
  })

const closeAnswers = (page, host, count) =>
  untilHost(
    page,
    async () => {
      const answers = (await host.calls('host_respond_close')).map((c) => c.args.input.decision)
      return answers.length >= count && answers
    },
    `the page answered fewer than ${count} close requests`,
  )

async function openAssistant(page, host) {
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
  // The full mode builds the whole planner, for long on a loaded machine: the click does not wait for the
  // page to answer it, and the next step waits on what the page then shows.
  await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
  await page.locator('.planner-pill[data-state="ready"]').waitFor({ timeout: 30_000 })
  await menuUndo(page, host, false)
  await page.getByRole('button', { name: 'Personal AI' }).click()
  const dialog = page.getByRole('dialog', { name: 'Personal AI' })
  await dialog.getByRole('combobox', { name: 'Model' }).filter({ hasText: 'GPT-4.1 mini' }).waitFor()
  return dialog
}

export default [
  {
    name: 'send, propose and accept: a second van becomes one history entry and one undo step',
    host: healthyHost({
      credential_status: { reply: { ...credentialStatus, configured: true, storage: 'session', label: 'sk-or-v1-…abcd' } },
      recovery_commit: commits,
      ai_models: { reply: { ok: true, value: { status: 200, body: MODELS, cost: null } } },
      ai_chat: chatReply(PROPOSAL, 0.0021),
    }),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      const dialog = await openAssistant(page, host)
      await dialog.getByText('Models and prices loaded 0 min ago').waitFor()
      // With a key in place the dialog opens at the message.
      assert.equal(await dialog.getByRole('textbox', { name: 'Message to the AI' }).evaluate((field) => field === document.activeElement), true)
      await dialog.getByRole('textbox', { name: 'Message to the AI' }).fill('Add a second van, key sk-or-v1-secretsecret')
      await dialog.getByRole('button', { name: 'Send' }).click()

      const candidate = dialog.getByRole('region', { name: 'Proposal' })
      await candidate.waitFor({ timeout: 30_000 })
      await dialog.getByText('I propose a second van.').waitFor()
      await dialog.getByText('Cost: $0.0021').waitFor()
      assert.match(await candidate.innerText(), /Container 2: no → Van/)
      await page.screenshot({ path: '/tmp/stowra-assistant-candidate.png' })

      // What left the page: one chat of the dialogue kind, the key-shaped text redacted.
      const chats = await host.calls('ai_chat')
      assert.equal(chats.length, 1)
      assert.equal(chats[0].args.input.kind, 'dialogue')
      const sent = JSON.stringify(chats[0].args.input.body)
      assert.ok(!sent.includes('secretsecret'), 'the key-shaped text was sent')
      assert.ok(sent.includes('[redacted]'))

      // The reply and its candidate are kept with the workspace, and an apply while their copy is written
      // is refused: the click waits until the copy holds them.
      await copyCaughtUp(page)
      const notices = await noticesFrom(page)
      await candidate.getByRole('button', { name: 'Apply' }).click()
      await notices.shown('Personal AI changes saved in history.', { timeout: 30_000 })
      await candidate.waitFor({ state: 'detached' })
      await dialog.getByText('Applied, saved as a version in history').waitFor()
      await menuUndo(page, host, true)
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })

      await page.getByRole('button', { name: /^Load history · v\d+$/ }).click()
      const history = page.getByRole('dialog')
      await history.getByRole('button', { name: /^Version \d+ · Accepted personal AI changes/ }).waitFor()
      await page.keyboard.press('Escape')
      await history.waitFor({ state: 'detached' })

      assert.equal((await page.evaluate(PLAN_TABS)).length, 2)

      // One undo step: Ctrl+Z brings the one van back, and nothing is left to undo.
      await page.locator('body').click({ position: { x: 700, y: 110 } })
      await page.keyboard.press('Control+z')
      await page.waitForFunction(() => document.querySelectorAll('.plan-card [role=tab]').length === 1)
      await menuUndo(page, host, false)

      // The undone proposal is no longer called applied, and the reopened dialog loads the models afresh.
      await page.getByRole('button', { name: 'Personal AI' }).click()
      await untilHost(page, async () => (await host.callCount('ai_models')) === 2, 'the model list was not loaded again')
      await dialog.getByText('Not applied').waitFor()
      assert.equal(await dialog.getByText('Applied, saved as a version in history').count(), 0)
    },
  },
  {
    name: 'a proposal below a long conversation comes into view with its Apply',
    host: healthyHost({
      credential_status: { reply: { ...credentialStatus, configured: true, storage: 'session', label: 'sk-or-v1-…abcd' } },
      recovery_commit: commits,
      ai_models: { reply: { ok: true, value: { status: 200, body: MODELS, cost: null } } },
      ai_chat: [chatReply(answer('First answer.'), 0.001), chatReply(answer('Second answer.'), 0.001), chatReply(PROPOSAL, 0.002)],
    }),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      const dialog = await openAssistant(page, host)
      const message = dialog.getByRole('textbox', { name: 'Message to the AI' })
      for (const [question, reply] of [
        ['How full is the van?', 'First answer.'],
        ['Is the load balanced?', 'Second answer.'],
      ]) {
        await message.fill(question)
        await dialog.getByRole('button', { name: 'Send' }).click()
        await dialog.getByText(reply, { exact: false }).waitFor({ timeout: 30_000 })
      }
      await message.fill('Add a second van')
      await dialog.getByRole('button', { name: 'Send' }).click()
      const candidate = dialog.getByRole('region', { name: 'Proposal' })
      await candidate.waitFor({ timeout: 30_000 })
      assert.ok(await comesWholeIntoView(candidate.getByRole('button', { name: 'Apply' })), 'Apply is out of view')
      // The count the card shows is that of its change lines, which say what moves, not a count of its own.
      assert.equal(await candidate.getByText(/Units affected/).count(), 0)
      await page.screenshot({ path: '/tmp/stowra-assistant-long.png' })
    },
  },
  {
    name: 'a proposal worker that never answers is ended at 45 s: the turn fails with its cost and nothing changes',
    host: assistantHost(),
    query: '?lang=en',
    timeout: 90_000,
    before: async ({ context }) => {
      await context.addInitScript(silentProposalWorker)
      await context.clock.install()
    },
    run: async ({ page, host }) => {
      const dialog = await openAssistant(page, host)
      await dialog.getByRole('textbox', { name: 'Message to the AI' }).fill('Add a second van')
      // The host's answers (the models among them) come on the page's timers: the clock holds still once
      // the page offers to send.
      await dialog.getByRole('button', { name: 'Send', disabled: false }).waitFor()
      // From here the page's time moves only as the test says, however long the steps between take.
      await pauseClock(page)
      await dialog.getByRole('button', { name: 'Send' }).click()
      // The scripted host answers on the page's timers: let the chat reply arrive, then the worker start,
      // 10 ms of the page's time a step, as many steps as the page takes to load what it needs.
      await untilHost(
        page,
        async () => (await page.evaluate(() => window.__proposalWorker?.posted === 1)) || void (await page.clock.runFor(10)),
        'the proposal worker was never given the request',
      )
      assert.equal(await page.evaluate(() => window.__proposalWorker?.posted), 1)
      // The worker's timer started within the last 10 ms step.
      await page.clock.runFor(44_880)
      assert.equal(await dialog.getByRole('button', { name: 'Stop' }).count(), 1)
      assert.equal(await page.evaluate(() => window.__proposalWorker.terminated), false)
      await page.clock.runFor(200)
      await dialog.getByText('Search took too long. Current plan saved. Refine cargo group.').waitFor()
      await dialog.getByText('Cost: $0.0021').waitFor()
      assert.equal(await page.evaluate(() => window.__proposalWorker.terminated), true)
      assert.equal(await dialog.getByRole('region', { name: 'Proposal' }).count(), 0)
      assert.equal(await dialog.getByRole('button', { name: 'Send' }).count(), 1)
      assert.equal((await page.evaluate(PLAN_TABS)).length, 1)
      await menuUndo(page, host, false)
    },
  },
  {
    name: 'an update restart is refused while a reply is awaited, and asked about once the request is stopped',
    host: healthyHost({
      credential_status: { reply: { ...credentialStatus, configured: true, storage: 'session', label: 'sk-or-v1-…abcd' } },
      recovery_commit: commits,
      host_respond_close: { reply: { ok: true, value: null } },
      ai_models: { reply: { ok: true, value: { status: 200, body: MODELS, cost: null } } },
      ai_chat: { hang: true },
      ai_abort: { reply: { ok: true, value: null } },
    }),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page, host }) => {
      const dialog = await openAssistant(page, host)
      await dialog.getByRole('textbox', { name: 'Message to the AI' }).fill('Add a second van')
      await dialog.getByRole('button', { name: 'Send' }).click()
      await dialog.getByRole('button', { name: 'Stop' }).waitFor()
      // The request outlives its dialog: closing it leaves the reply awaited.
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      // Nothing is being written when the host asks: only the awaited reply holds the restart back.
      await copyCaughtUp(page)
      await host.emit('desktop:close-requested', { requestId: 'c'.repeat(32), reason: 'update' })
      assert.deepEqual(await closeAnswers(page, host, 1), ['cancel'])
      assert.equal(await page.getByRole('button', { name: 'Do not save and restart' }).count(), 0, 'the restart was asked about')

      await page.getByRole('button', { name: 'Personal AI' }).click()
      await dialog.getByRole('button', { name: 'Stop' }).click()
      await dialog.getByText('The request was cancelled or timed out.', { exact: false }).waitFor()
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      await copyCaughtUp(page)
      await host.emit('desktop:close-requested', { requestId: 'd'.repeat(32), reason: 'update' })
      await page.getByRole('button', { name: 'Do not save and restart' }).click()
      assert.deepEqual(await closeAnswers(page, host, 2), ['cancel', 'discard'])
    },
  },
]
