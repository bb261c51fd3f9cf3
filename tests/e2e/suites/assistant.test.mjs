// The personal AI assistant on the real program, through its native AI broker, against a loopback fake of
// the AI service: a chat completes with the stored key; a stop ends a running chat at once and the broker
// drops the request; with no service reachable the panel says so and the project stays as it was; a PDF
// packing list chosen for the page's file field is read by the page, extracted through the broker,
// reviewed, applied, and its load calculated.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { check, withProgram } from '../harness.mjs'
import { storedWorkspace } from '../frames.mjs'
import { click, copyStaysStored, fill, noticesFrom, pageShows, until, untilCopyStored } from '../page.mjs'
import { ASSISTANT_KEY as KEY, CANCELLED, STOP_AND_MEASURE, TYPE_MESSAGE, openAssistantWithKey, sendMessage } from '../support/assistantPage.mjs'
import { completion, startFakeAi, unreachableOrigin } from '../support/fakeAi.mjs'

const NO_SERVICE = 'Could not reach OpenRouter. Check your connection. There is no automatic retry.'

const readWorkspace = async (p) => JSON.stringify(await storedWorkspace(p))

const withFake = async (body) => {
  const ai = await startFakeAi({ key: KEY })
  try {
    await body(ai)
  } finally {
    await ai.close()
  }
}

// Hands a file to the page's file field as a user's choice would (WebDriver's file upload).
async function chooseFile(p, selector, path) {
  const found = await p.request('POST', p.sessionPath('/element'), { using: 'css selector', value: selector })
  await p.request('POST', p.sessionPath(`/element/${Object.values(found)[0]}/value`), { text: path })
}

/** A one-page PDF with one line of Helvetica text per entry, its cross-reference table included. */
function textPdf(lines) {
  const escaped = (text) => text.replace(/[\\()]/g, (c) => `\\${c}`)
  const content = `BT /F1 14 Tf 72 720 Td ${lines.map((line, i) => `${i > 0 ? '0 -24 Td ' : ''}(${escaped(line)}) Tj`).join(' ')} ET`
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ]
  let pdf = '%PDF-1.4\n'
  const offsets = objects.map((body, i) => {
    const at = pdf.length
    pdf += `${i + 1} 0 obj\n${body}\nendobj\n`
    return at
  })
  const xref = pdf.length
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`).join('')}`
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`
  return Buffer.from(pdf, 'latin1')
}

const CRATE_LINE = 'Crate A 120 x 80 x 90 cm 4 pcs 25 kg'
const CRATE = {
  summary: 'One crate row.',
  drafts: [
    {
      name: 'Crate A',
      length: 120,
      width: 80,
      height: 90,
      quantity: 4,
      weight: 25,
      shape: 'box',
      upright: null,
      stackable: null,
      floorOnly: null,
      note: '',
      sources: [
        { field: 'name', page: 1, quote: 'Crate A' },
        ...['length', 'width', 'height'].map((field) => ({ field, page: 1, quote: '120 x 80 x 90 cm' })),
        { field: 'quantity', page: 1, quote: '4 pcs' },
        { field: 'weight', page: 1, quote: '25 kg' },
      ],
    },
  ],
}

// Page side: the cargo units the plan status counts, once it counts the crates too.
const PLAN_COUNTS_CRATES = `return /Placed \\d+ of 34 cargo units/.test(document.body.innerText)`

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
          await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 60_000)
          // The recovery copy follows each change after a short pause: it is read once the top bar says it is stored.
          await untilCopyStored(p)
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
          // Nothing the failure did may change the workspace: a change would show at once in the top bar, and
          // only a window of time can show that none comes.
          await copyStaysStored(p, 2_000)
          check((await readWorkspace(p)) === before, 'the workspace changed')
        },
        { keyring: true, services: { aiOrigin: origin } },
      )
    },
  },
  {
    name: 'a PDF packing list chosen for the document import is read, extracted through the broker, applied, and its load calculated',
    timeoutMs: 240_000,
    run: (binary) =>
      withFake(async (ai) => {
        ai.answerChat(completion(CRATE, 0.0009))
        const folder = mkdtempSync(join(tmpdir(), 'stowra-packing-list-'))
        const path = join(folder, 'packing-list.pdf')
        writeFileSync(path, textPdf(['Packing list', CRATE_LINE]))
        try {
          await withProgram(
            binary,
            async (p) => {
              await openAssistantWithKey(p)
              await click(p, 'Close')
              await click(p, 'Cargo', { within: '.tabbed-card__tabs' })
              await click(p, 'Import', { within: 'body' })
              await click(p, 'Import a document, text or draft')
              await pageShows(p, 'Document import', 30_000)
              await until(p, `return document.querySelector('#document-import-model')?.value === 'vendor/fake-model'`, [], 'the import never listed the fake model', 30_000)
              // A web view driven by WebDriver never shows the system chooser for a page's file field: the
              // session hands it the file instead, which the web view reads from disk as a user's choice.
              await chooseFile(p, '[data-testid="document-import-file"]', path)
              await pageShows(p, 'Read “packing-list.pdf”, pages: 1', 45_000)
              await click(p, 'Send')
              await pageShows(p, 'Import review', 30_000)
              await pageShows(p, 'Cost: $0.0009')
              const [chat] = ai.chats()
              check(ai.chats().length === 1 && chat.authorized, 'the import was not sent once with the stored key')
              const parts = chat.body.messages[1].content
              check(parts.length === 1 && JSON.parse(parts[0].text).text.includes(CRATE_LINE), `the service was sent ${JSON.stringify(parts)}`)
              const importSaid = await noticesFrom(p)
              await click(p, 'Import 1', { prefix: true })
              await importSaid.shown('Cargo saved. Calculating the load…', { timeout: 15_000 })
              await until(p, PLAN_COUNTS_CRATES, [], 'the load with the crates was never calculated', 60_000)
            },
            { keyring: true, services: { aiOrigin: ai.origin, caFile: ai.caFile } },
          )
        } finally {
          rmSync(folder, { recursive: true, force: true })
        }
      }),
  },
]
