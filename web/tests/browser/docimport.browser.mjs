// The AI document import on the real page against a scripted AI service: a packing list read from a PDF by
// the page's own readers (the PDF library's worker a bundled asset, under the page's content policy), sent
// once, reviewed row by row with its quotations, and two of its three rows added to the cargo list: one as a
// catalogue package, one as a new row saved to the catalogue as well, both taken back by one undo.
import assert from 'node:assert/strict'
import { jsPDF } from 'jspdf'
import { credentialStatus, healthyHost } from './host_tables.js'
import { storedWorkspace } from './host_waits.mjs'
import { noticesFrom } from './notices.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))

const MODELS = {
  data: [
    {
      id: 'vendor/reader',
      name: 'Reader',
      supported_parameters: ['structured_outputs', 'temperature'],
      architecture: { input_modalities: ['text', 'image'], output_modalities: ['text'] },
      pricing: { prompt: '0.00000015', completion: '0.0000006' },
      context_length: 128_000,
    },
    {
      id: 'vendor/texter',
      name: 'Texter',
      supported_parameters: ['structured_outputs', 'temperature'],
      architecture: { input_modalities: ['text'], output_modalities: ['text'] },
      pricing: { prompt: '0.0000001', completion: '0.0000004' },
      context_length: 128_000,
    },
  ],
}

/** A PDF with the given lines on each page. */
function pdfOf(pages) {
  const pdf = new jsPDF()
  pages.forEach((lines, i) => {
    if (i > 0) pdf.addPage()
    pdf.text(lines, 10, 20)
  })
  return Buffer.from(pdf.output('arraybuffer'))
}

const ROWS = [
  { name: 'Crate A', sizes: [120, 80, 90], quantity: 4, shape: 'box' },
  { name: 'Pallet B', sizes: [100, 100, 120], quantity: 2, shape: 'box' },
  { name: 'Drum C', sizes: [60, 60, 90], quantity: 3, shape: 'cylinder' },
]
const lineOf = (row) => `${row.name} ${row.sizes.join(' x ')} cm ${row.quantity} pcs`
const PACKING_LIST = pdfOf([['Packing list', ...ROWS.map(lineOf)]])

const EXTRACTION = {
  summary: 'Three cargo rows.',
  drafts: ROWS.map((row) => {
    const [length, width, height] = row.sizes
    const sizes = `${row.sizes.join(' x ')} cm`
    return {
      name: row.name,
      length,
      width,
      height,
      quantity: row.quantity,
      weight: null,
      shape: row.shape,
      upright: null,
      stackable: null,
      floorOnly: null,
      note: '',
      sources: [
        { field: 'name', page: 1, quote: row.name },
        ...['length', 'width', 'height'].map((field) => ({ field, page: 1, quote: sizes })),
        { field: 'quantity', page: 1, quote: `${row.quantity}  pcs` },
      ],
    }
  }),
}

// What a model read from the picture of the first page, which no text of the document holds.
const SCANNED = {
  summary: '',
  drafts: [
    {
      ...EXTRACTION.drafts[0],
      name: 'Scanned crate',
      sources: ['name', 'length', 'width', 'height', 'quantity'].map((field) => ({ field, page: 1, quote: 'Scanned crate 120 x 80 x 90 cm 4 pcs' })),
    },
  ],
}

const chatReply = (extraction, cost) => ({
  reply: { ok: true, value: { status: 200, body: { choices: [{ finish_reason: 'stop', message: { content: JSON.stringify(extraction) } }], usage: { cost } }, cost } },
})

const importHost = (extraction) =>
  healthyHost({
    credential_status: { reply: { ...credentialStatus, configured: true, storage: 'session', label: 'sk-or-v1-…abcd' } },
    recovery_commit: commits,
    ai_models: { reply: { ok: true, value: { status: 200, body: MODELS, cost: null } } },
    ai_chat: chatReply(extraction, 0.0009),
  })

/** The demo project on its cargo tab. */
async function loadDemo(page) {
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
  await page.getByRole('tab', { name: 'Cargo' }).click()
}

/** The cargo import, then its document import with the reader model chosen. */
async function openDocumentImport(page) {
  await page.getByRole('button', { name: 'Import', exact: true }).click()
  await page.getByRole('dialog', { name: 'Import cargo' }).getByRole('button', { name: 'Import a document, text or draft' }).click()
  const dialog = page.getByRole('dialog', { name: 'Document import' })
  await dialog.getByRole('combobox', { name: 'Model' }).filter({ hasText: 'Reader' }).waitFor()
  await dialog.getByRole('combobox', { name: 'Model' }).selectOption('vendor/reader')
  return dialog
}

const storedCatalog = async (host) => (await storedWorkspace(host)).catalog.map((row) => row.name)

const cargoNames = (page) => page.locator('.cargo-tab .cargo-name').allInnerTexts()
// The cargo list's row of that name: the plan, its notices and the history name a row too.
const cargoRow = (page, name) => page.locator('.cargo-tab').getByRole('button', { name, exact: true })

export default [
  {
    name: 'a PDF packing list is read, sent once and reviewed: two of its three rows join the cargo list, one undo takes them back',
    host: importHost(EXTRACTION),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      // The catalogue holds one package: the demo's first row, saved as a template.
      await loadDemo(page)
      const before = await cargoNames(page)
      await page.getByRole('button', { name: `Actions ${before[0]}` }).click()
      const notices = await noticesFrom(page)
      await page.getByRole('button', { name: 'Save to templates' }).click()
      await notices.shown(`"${before[0]}" saved to catalog templates`)
      assert.deepEqual(await storedCatalog(host), [before[0]])
      const dialog = await openDocumentImport(page)
      await dialog.getByTestId('document-import-file').setInputFiles({ name: 'list.pdf', mimeType: 'application/pdf', buffer: PACKING_LIST })
      await dialog.getByText('Read “list.pdf”, pages: 1').waitFor({ timeout: 30_000 })
      await dialog.getByText(/^Estimated cost: at most \$0\.00\d+$/).waitFor()
      assert.equal(await host.callCount('ai_chat'), 0, 'sent before the click')
      await dialog.getByRole('button', { name: 'Send' }).click()

      const review = dialog.getByRole('region', { name: 'Import review' })
      await review.waitFor({ timeout: 30_000 })
      await review.getByText('Cost: $0.0009').waitFor()
      // Each quotation was found on the page's text, the one with two spaces included; none is marked.
      assert.equal(await review.getByText('Not verified').count(), 0)
      assert.equal(await review.getByRole('listitem').filter({ hasText: /^Drum C p\. 1$/ }).count(), 1)
      assert.match(await review.innerText(), /Check orientation and stackability before importing\./)
      // The rules the document left open start cautious: kept upright, nothing on top, not floor-only.
      const drum = review.getByRole('row').filter({ hasText: 'Drum C' })
      assert.deepEqual(
        await Promise.all(['Vertical only', 'Stackable', 'Floor only'].map((name) => drum.getByRole('checkbox', { name }).isChecked())),
        [true, false, false],
      )
      // The row being chosen lists the whole catalogue; the others only what they suggest or took.
      const first = review.getByRole('combobox', { name: 'Import item 1' })
      assert.equal(await first.locator('option').filter({ hasText: 'From catalog' }).count(), 0)
      await first.focus()
      await first.selectOption({ label: `From catalog: ${before[0]}` })
      await review.getByRole('combobox', { name: 'Import item 3' }).selectOption({ label: 'New item, save to catalog' })
      assert.equal(await first.inputValue(), `package:${(await storedWorkspace(host)).catalog[0].id}`)
      await drum.getByRole('checkbox', { name: 'Stackable' }).check()
      await page.screenshot({ path: '/tmp/stowra-document-import-review.png' })

      const chats = await host.calls('ai_chat')
      assert.equal(chats.length, 1)
      assert.equal(chats[0].args.input.kind, 'document')
      const parts = chats[0].args.input.body.messages[1].content
      assert.deepEqual(
        parts.map((p) => p.type),
        ['text'],
      )
      assert.match(JSON.parse(parts[0].text).text, /Pallet B 100 x 100 x 120 cm 2 pcs/)

      await review.getByRole('combobox', { name: 'Import item 2' }).selectOption({ label: 'Skip' })
      await dialog.getByRole('button', { name: 'Import 2 items' }).click()
      await dialog.waitFor({ state: 'detached' })
      await cargoRow(page, 'Drum C').waitFor()
      const after = await cargoNames(page)
      assert.deepEqual(after, [...before, before[0], 'Drum C'])
      assert.deepEqual(await storedCatalog(host), [before[0], 'Drum C'])
      // The package row takes the document's quantity; the new row the rule set in the review.
      const stored = await storedWorkspace(host)
      const added = stored.projects.find((p) => p.id === stored.activeId).cargo.slice(before.length)
      assert.deepEqual(
        added.map(({ name, quantity, stackable }) => ({ name, quantity, stackable })),
        [
          { name: before[0], quantity: 4, stackable: stored.catalog[0].stackable },
          { name: 'Drum C', quantity: 3, stackable: true },
        ],
      )

      await page.getByRole('button', { name: 'Undo change' }).click()
      await cargoRow(page, 'Drum C').waitFor({ state: 'detached' })
      assert.deepEqual(await cargoNames(page), before)
      assert.deepEqual(await storedCatalog(host), [before[0]])
    },
  },
  {
    name: 'the page reads a PDF with its bundled worker: a page of 29 characters goes as a picture, one of 30 as text',
    host: importHost(SCANNED),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page, host }) => {
      const workers = []
      page.on('worker', (worker) => workers.push(worker.url()))
      await page.setViewportSize({ width: 1280, height: 820 })
      await loadDemo(page)
      const dialog = await openDocumentImport(page)
      const letters = (n) => Array.from({ length: n }, (_, i) => String.fromCharCode(65 + (i % 26))).join('')
      await dialog.getByTestId('document-import-file').setInputFiles({ name: 'scan.pdf', mimeType: 'application/pdf', buffer: pdfOf([[letters(29)], [letters(30)]]) })
      await dialog.getByText('Read “scan.pdf”, pages: 2').waitFor({ timeout: 30_000 })
      const origin = new URL(page.url()).origin
      assert.ok(
        workers.some((url) => url.startsWith(`${origin}/`) && /pdf\.worker/.test(url)),
        `the PDF worker came from ${JSON.stringify(workers)}`,
      )
      // A model that reads no pictures cannot take the scanned page: the dialog says so and offers one that does.
      const model = dialog.getByRole('combobox', { name: 'Model' })
      await model.selectOption('vendor/texter')
      await dialog.getByText('Scans require an image-capable model with verifiable pricing.').waitFor()
      assert.equal(await dialog.getByRole('button', { name: 'Send' }).isDisabled(), true)
      assert.deepEqual(await model.locator('optgroup').evaluateAll((groups) => groups.map((g) => [g.label, g.querySelectorAll('option').length])), [['Read images', 1], ['Text only', 1]])
      await page.screenshot({ path: '/tmp/stowra-docimport-scan-model.png' })
      await dialog.getByRole('button', { name: 'Choose a model that reads images: Reader' }).click()
      assert.equal(await model.inputValue(), 'vendor/reader')
      await dialog.getByText(/^Estimated cost: at most/).waitFor()
      assert.equal(await dialog.getByText('Scans require an image-capable model with verifiable pricing.').count(), 0)
      await dialog.getByRole('button', { name: 'Send' }).click()
      // A quotation from the picture cannot be checked: the row stays, marked for the person to compare.
      const review = dialog.getByRole('region', { name: 'Import review' })
      await review.waitFor({ timeout: 30_000 })
      const row = review.getByRole('row').filter({ hasText: 'Scanned crate' })
      assert.match(await row.innerText(), /Not verified/)
      assert.match(await row.innerText(), /Quotations from scans were not verified automatically\. Check them against the image\./)
      assert.equal(await row.getByRole('combobox', { name: 'Import item 1' }).inputValue(), 'new')
      const parts = (await host.calls('ai_chat'))[0].args.input.body.messages[1].content
      assert.deepEqual(
        parts.map((p) => (p.type === 'text' ? JSON.parse(p.text) : { image: p.image_url.url.slice(0, 23), detail: p.image_url.detail })),
        [{ document: 'scan.pdf', page: 1, text: letters(29) }, { image: 'data:image/jpeg;base64,', detail: 'low' }, { document: 'scan.pdf', page: 2, text: letters(30) }],
      )
    },
  },
]
