// The PDF reports in Debian's Chromium: fixture projects planned by the real solver and drawn by the real
// report modules with the fonts the page serves, then read back with pdf.js (texts, where they sit, the
// fonts) and rendered with pdftoppm (the first page is not blank).
// Run: node --test tests/browser/reports.test.mjs (in web/); add --screenshots to keep the PDFs and the
// first pages as PNG in /tmp/stowra-reports.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { inflateSync } from 'node:zlib'
import { join } from 'node:path'
import { after, before, describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

// pdf.js expects Promise.withResolvers, which Debian's Node 20 lacks.
Promise.withResolvers ??= () => {
  let resolve, reject
  const promise = new Promise((a, b) => ((resolve = a), (reject = b)))
  return { promise, resolve, reject }
}
const { getDocument } = await import('pdfjs-dist/legacy/build/pdf.mjs')

const KEEP = process.argv.includes('--screenshots')
const PT_MM = 25.4 / 72

const fixture = fixtureSuite('reports')
let page, work

before(async () => {
  ;({ page } = await fixture.open())
  work = KEEP ? '/tmp/stowra-reports' : mkdtempSync(join(tmpdir(), 'stowra-reports-'))
  mkdirSync(work, { recursive: true })
})

after(() => {
  if (!KEEP && work) rmSync(work, { recursive: true, force: true })
})

/** Builds a report in the page and reads it back: every text item with its box in millimetres. */
async function report(name, kind, options = {}) {
  const result = await page.evaluate(([n, k, o]) => window.__report(n, k, o), [name, kind, options])
  if (result.error) return result
  const bytes = Buffer.from(result.base64, 'base64')
  const file = join(work, `${name}-${kind}.pdf`)
  writeFileSync(file, bytes)
  const task = getDocument({ data: new Uint8Array(bytes), disableFontFace: true, useSystemFonts: false, verbosity: 0 })
  const pdf = await task.promise
  const pages = []
  for (let n = 1; n <= pdf.numPages; n++) {
    const p = await pdf.getPage(n)
    const height = p.view[3]
    const content = await p.getTextContent()
    pages.push(
      content.items
        .filter((item) => item.str.trim() !== '')
        .map((item) => ({ text: item.str, left: item.transform[4] * PT_MM, right: (item.transform[4] + item.width) * PT_MM, baseline: (height - item.transform[5]) * PT_MM, size: item.height * PT_MM })),
    )
  }
  await task.destroy()
  return { ...result, file, bytes, pages, text: pages.map((items) => items.map((i) => i.text).join('\n')).join('\n') }
}

/** The share of dark pixels on the first page, from a grey PGM render. */
function inkOfFirstPage(file, name) {
  const prefix = join(work, name)
  execFileSync('pdftoppm', ['-r', '40', '-gray', '-f', '1', '-l', '1', '-singlefile', file, prefix])
  if (KEEP) execFileSync('pdftoppm', ['-r', '80', '-png', '-f', '1', '-l', '1', '-singlefile', file, prefix])
  const pgm = readFileSync(`${prefix}.pgm`)
  const header = pgm.toString('latin1', 0, 32).split(/\s+/)
  const [width, height] = [Number(header[1]), Number(header[2])]
  const pixels = pgm.subarray(pgm.length - width * height)
  let dark = 0
  for (const v of pixels) if (v < 200) dark++
  return dark / pixels.length
}

/** The family of each embedded font program, read from the name table of its FontFile2 stream. */
function embeddedFonts(bytes) {
  const text = bytes.toString('latin1')
  return [...text.matchAll(/\/FontFile2 (\d+) 0 R/g)].map(([, id]) => {
    const at = text.indexOf(`\n${id} 0 obj`)
    const keyword = text.indexOf('stream', at) + 'stream'.length
    const start = keyword + (text[keyword] === '\r' ? 2 : 1)
    const program = inflateSync(bytes.subarray(start, text.indexOf('endstream', start))).toString('latin1')
    const has = (name) => program.includes(name) || program.includes([...name].join('\0'))
    return has('Noto Sans SC') ? 'Noto Sans SC' : has('Liberation Sans') ? 'Liberation Sans' : has('DejaVu Sans') ? 'DejaVu Sans' : 'other'
  })
}

/** The text of each page as pdftotext reads it, its lines in reading order. */
function pdfText(file) {
  return execFileSync('pdftotext', [file, '-']).toString().split('\f').slice(0, -1)
}

/** The names of the pasted case that hold a line break, as they must print: the break read as a space. */
const BROKEN_NAMES = ['Line feed', 'Carriage return', 'Line separator', 'Paragraph separator', 'Next line', 'Vertical tab', 'Form feed']

/** Every text item inside the page grid: the margins at 16 and 194 mm, nothing below the footer line. */
function assertInsideGrid(doc) {
  doc.pages.forEach((items, i) => {
    for (const item of items) {
      const where = `page ${i + 1}: ${JSON.stringify(item.text)} at ${item.left.toFixed(1)}–${item.right.toFixed(1)} mm, baseline ${item.baseline.toFixed(1)} mm`
      assert.ok(item.left >= 15.9 && item.right <= 194.1, `outside the margins, ${where}`)
      assert.ok(item.baseline >= 8 && item.baseline <= 291, `outside the page, ${where}`)
    }
  })
}

const PLAN_CODE = /Plan ([0-9A-F]{12})/

describe('loading instructions in Chromium', { skip: process.argv.includes('--analysis-only') || process.argv.includes('--plan-only') }, () => {
  it('the demo project: every section, the plan code on every page, a professional first page', async () => {
    const doc = await report('demo', 'instructions')
    assert.equal(doc.error, undefined)
    assert.equal(doc.fileName, 'PO-2026-0147-loading-instructions.pdf')
    for (const text of ['Loading instructions', 'Production equipment', 'Before loading', 'How to read the stages', 'Vehicle 1 · overview', 'Vehicle 1 · stage 1 of', 'Loading order', 'Loaded', 'Quality and loading conditions', 'After loading']) {
      assert.ok(doc.text.includes(text), `missing ${text}`)
    }
    const code = PLAN_CODE.exec(doc.text)?.[1]
    assert.ok(code)
    doc.pages.forEach((items, i) => assert.ok(items.some((item) => item.text.includes(code)), `page ${i + 1} lacks the plan code`))
    assert.equal(doc.pages.at(-1).some((item) => item.text === `${doc.pages.length} / ${doc.pages.length}`), true)
    assert.equal(doc.progress.at(-1)?.split('/')[0], doc.progress.at(-1)?.split('/')[1])
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'demo-instructions') > 0.01)
    assert.deepEqual(embeddedFonts(doc.bytes), ['Liberation Sans', 'Liberation Sans'], 'only the two Latin faces are embedded')
    // Every picture's canvas and decoded drawing are let go of once it is encoded, not left to the collector.
    assert.deepEqual(doc.kept, { canvasPixels: 0, imageSources: 0 })
  })

  it('the same plan gives the same plan code', async () => {
    // A plan with placed and unplaced units holds all the code is made of, drawn in a tenth of the demo's time.
    const a = await report('unplaced', 'instructions')
    const b = await report('unplaced', 'instructions')
    const code = PLAN_CODE.exec(a.text)?.[1]
    assert.ok(code)
    assert.equal(PLAN_CODE.exec(b.text)?.[1], code)
  })

  it('a project without a reference is saved and footed as Stowra', async () => {
    const doc = await report('noReference', 'instructions')
    assert.equal(doc.fileName, 'Stowra-loading-instructions.pdf')
    const code = PLAN_CODE.exec(doc.text)[1]
    assert.ok(doc.pages.every((items) => items.some((item) => item.text === `Stowra · ${code}`)))
    assert.ok(doc.text.includes('No number'))
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'noReference-instructions') > 0.01)
  })

  it('an empty vehicle gets its overview page and no stage', async () => {
    const doc = await report('emptyVehicle', 'instructions')
    assert.ok(doc.text.includes('Vehicle 2 · overview'))
    assert.ok(doc.text.includes('This vehicle is empty. It has no loading stages.'))
    assert.ok(!doc.text.includes('Vehicle 2 · stage'))
    assertInsideGrid(doc)
  })

  it('unplaced units are listed apart and warned about; the reference becomes a valid file name', async () => {
    const doc = await report('unplaced', 'instructions')
    assert.ok(doc.unplaced > 0)
    assert.equal(doc.fileName, 'PO-2026-0042-loading-instructions.pdf')
    assert.ok(doc.text.includes(`Unplaced: ${doc.unplaced} units.`))
    assert.ok(doc.text.includes('Unplaced locations'))
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'unplaced-instructions') > 0.01)
  })

  it('501 units switch to the compact form with rows and report their progress', async () => {
    const doc = await report('units501', 'instructions')
    assert.equal(doc.error, undefined)
    assert.ok(doc.text.includes('Repeated units in this stage are grouped into rows.'))
    assert.match(doc.text, /Steps \d+–\d+ · item 1 · units \d+–\d+ · \d+ units/)
    const total = Number(doc.progress.at(-1).split('/')[1])
    assert.deepEqual(doc.progress, Array.from({ length: total }, (_, i) => `${i + 1}/${total}`))
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'units501-instructions') > 0.01)
  })

  it('a Chinese document is set in the embedded Chinese font alone', async () => {
    const doc = await report('chinese', 'instructions')
    assert.equal(doc.error, undefined)
    for (const text of ['装载说明', '上海仓库发货', '纸箱 A', '装载前']) assert.ok(doc.text.includes(text), `missing ${text}`)
    // Both styles are drawn with the one Chinese face; Liberation Sans is not embedded at all.
    assert.deepEqual(embeddedFonts(doc.bytes), ['Noto Sans SC', 'Noto Sans SC'])
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'chinese-instructions') > 0.01)
  })

  it('a cargo name with markup characters prints as written', async () => {
    const doc = await report('escaped', 'instructions')
    assert.equal(doc.error, undefined)
    assert.ok(doc.text.includes('<Bolts & Nuts>'))
    assert.ok(doc.text.includes('Keep "dry" & <upright>'))
    assertInsideGrid(doc)
  })

  it('a stage of six tall entries that runs on never leaves its last entry alone on a page, in English and in Chinese', { timeout: 240_000 }, async () => {
    // A stage's own page names its steps ("Steps 1–6 · loaded before this stage: …"); a page it runs onto does not.
    for (const [name, stageSteps, entry] of [
      ['staged', /Steps \d+–\d+ · loaded before this stage/, /^Step \d+ · item \d+ · unit \d+ — /],
      ['stagedChinese', /步骤 \d+–\d+ · 本阶段前已装/, /^步骤 \d+ · 项目 \d+ · 货件 \d+ — /],
    ]) {
      const doc = await report(name, 'instructions')
      assert.equal(doc.error, undefined, name)
      assert.equal(doc.unplaced, 0, `${name}: the job fits its four containers`)
      const pages = pdfText(doc.file)
      let stages = 0
      pages.forEach((text, i) => {
        const entries = text.split('\n').filter((line) => entry.test(line)).length
        if (entries === 0) return
        if (stageSteps.test(text)) stages++
        else assert.ok(entries >= 2, `${name}: page ${i + 1} continues a stage with its last entry alone`)
      })
      assert.equal(stages, Number(doc.progress.at(-1).split('/')[1]), `${name}: every stage has its own page`)
      assertInsideGrid(doc)
    }
  })

  it('a second document language adds its headings under the first', async () => {
    const doc = await report('bilingual', 'instructions')
    for (const text of ['Beladeanleitung', 'Loading instructions', 'Vor dem Beladen', 'Before loading']) assert.ok(doc.text.includes(text), `missing ${text}`)
    assertInsideGrid(doc)
  })
})

describe('loading plan in Chromium', { skip: process.argv.includes('--analysis-only') }, () => {
  for (const { name, file, texts, footer } of [
    { name: 'demo', file: 'PO-2026-0147-loading-plan.pdf', texts: ['Stowra / Loading plan', 'Production equipment', 'Loading composition', 'Loading order · vehicle 1', 'Quality and loading conditions', 'Report is not VGM.'], footer: 'Stowra · PO-2026-0147' },
    { name: 'noReference', file: 'Stowra-loading-plan.pdf', texts: ['No number', 'Transport 1 · '], footer: 'Stowra ·' },
    { name: 'emptyVehicle', file: 'Stowra-loading-plan.pdf', texts: ['Transport 2 · ', 'Loading order · vehicle 2'], footer: 'Stowra ·' },
    { name: 'unplaced', file: 'PO-2026-0042-loading-plan.pdf', texts: ['Unplaced locations'], footer: 'Stowra · PO/2026-0042' },
    { name: 'units501', file: 'BULK-501-loading-plan.pdf', texts: ['501/501 places', '501. Item 1'], footer: 'Stowra · BULK-501' },
    { name: 'chinese', file: 'Stowra-loading-plan.pdf', texts: ['装载方案', '纸箱 A'], footer: 'Stowra ·' },
    { name: 'escaped', file: 'R&D <7>-loading-plan.pdf', texts: ['<Bolts & Nuts>', 'Keep "dry" & <upright>'], footer: 'Stowra · R&D <7>' },
  ]) {
    it(`the ${name} project`, async () => {
      const doc = await report(name, 'loadingPlan')
      assert.equal(doc.error, undefined)
      assert.equal(doc.fileName, file)
      for (const text of texts) assert.ok(doc.text.includes(text), `missing ${text}`)
      doc.pages.forEach((items, i) => assert.ok(items.some((item) => item.text.trim() === footer.trim()), `page ${i + 1} lacks its footer`))
      if (name !== 'unplaced') assert.ok(!doc.text.includes('Unplaced locations'))
      assertInsideGrid(doc)
      assert.ok(inkOfFirstPage(doc.file, `${name}-plan`) > 0.01)
      assert.deepEqual(new Set(embeddedFonts(doc.bytes)), new Set([name === 'chinese' ? 'Noto Sans SC' : 'Liberation Sans']))
    })
  }
})

describe('pasted texts in Chromium', { skip: process.argv.includes('--analysis-only') }, () => {
  it('a tab, Arabic letters and an emoji keep every composition row; the fallback face comes from the page; the emoji is named', async () => {
    const doc = await report('pasted', 'loadingPlan')
    assert.equal(doc.error, undefined)
    // The Arabic name is a run of its own face, so its row reaches pdf.js as several items.
    const rows = doc.pages[0].filter((item) => /100 × 50 × 40 cm · 12 kg\/piece$/.test(item.text))
    assert.equal(rows.length, 3 + BROKEN_NAMES.length)
    assert.ok(doc.pages[0].some((item) => item.text === 'Item 1 · Tab name — 2 pcs · 100 × 50 × 40 cm · 12 kg/piece'))
    assert.ok(doc.pages[0].some((item) => item.text === 'Item 3 · emoji □ box — 2 pcs · 100 × 50 × 40 cm · 12 kg/piece'))
    assert.deepEqual(doc.undrawn, ['😀'])
    assert.deepEqual(new Set(embeddedFonts(doc.bytes)), new Set(['Liberation Sans', 'DejaVu Sans']))
    assertInsideGrid(doc)
  })

  it('a line break of any kind inside a cargo name keeps its composition, step and stage rows on one line', async () => {
    const plan = pdfText((await report('pasted', 'loadingPlan')).file).join('\n')
    const instructions = pdfText((await report('pasted', 'instructions')).file).join('\n')
    BROKEN_NAMES.forEach((name, i) => {
      const item = i + 4
      assert.ok(plan.includes(`Item ${item} · ${name} — 2 pcs · 100 × 50 × 40 cm · 12 kg/piece`), `composition row of ${name}`)
      assert.match(plan, new RegExp(`\\d+\\. Item ${item} · ${name} · unit 1 · 12 kg`), `step row of ${name}`)
      assert.match(instructions, new RegExp(`Step \\d+ · item ${item} · unit 1 — ${name}\\n`), `stage entry of ${name}`)
    })
  })
})

describe('analysis sections in Chromium', { skip: process.argv.includes('--plan-only') }, () => {
  it('lists the codes of placed units with their position and warns at a duplicate, in both reports', async () => {
    for (const kind of ['instructions', 'loadingPlan']) {
      const doc = await report('codes', kind)
      assert.equal(doc.error, undefined)
      const last = doc.pages.at(-1).map((i) => i.text).join('\n')
      assert.ok(last.includes('External unit codes'), kind)
      assert.equal(last.match(/Barcode: BOX-0001/g)?.length, 2)
      assert.equal(last.match(/Duplicate code\. Automatic unit selection is unavailable\./g)?.length, 2)
      assert.ok(last.includes('Barcode: BOX-0003'))
      assert.ok(!doc.text.includes('BOX-0009'), 'a code of a unit not in the plan is not listed')
      assert.match(last, /· #1 · Vehicle 1 · step \d+/)
      assertInsideGrid(doc)
    }
  })

  it('a project without analysis inputs adds no section', async () => {
    const doc = await report('noReference', 'loadingPlan')
    for (const title of ['External unit codes', 'Axle load calculation', 'Cargo balance in the container', 'Securing reference calculation', 'Pallet contents']) assert.ok(!doc.text.includes(title), title)
  })

  it('axle loads per vehicle, then the balance, then each securing case, each from a new page, in both reports', async () => {
    for (const kind of ['loadingPlan', 'instructions']) {
      const doc = await report('analyses', kind)
      assert.equal(doc.error, undefined)
      const order = ['Axle load calculation · vehicle 1', 'Axle load calculation · vehicle 2', 'Cargo balance in the container · Vehicle 1', 'Cargo balance in the container · Vehicle 2', 'Securing reference calculation · Front row strap', 'Securing reference calculation · Unbound case'].map((title) => [title, pageOfTitle(doc, title)])
      for (const [title, page] of order) assert.ok(page > 0, `${kind}: ${title} starts no page`)
      assert.deepEqual(order.map(([, page]) => page), [...order.map(([, page]) => page)].sort((a, b) => a - b), `${kind}: sections out of order`)
      assert.equal(new Set(order.map(([, page]) => page)).size, order.length, `${kind}: two sections share a page`)
      const section = doc.pages.slice(order[0][1]).map((items) => items.map((i) => i.text).join('\n')).join('\n')
      for (const text of [
        'Model type: Semitrailer. Coordinate X is measured from the closed end of the cargo space.',
        'Tractor: wheelbase 360 cm, fifth wheel from front axle 300 cm; unladen front axle 4,200 kg, unladen rear axle 2,800 kg.',
        'Specified body or trailer limits: front support 1,500 kg, rear support 1,000 kg, gross mass unknown.',
        'Load / specified limit / remaining capacity',
        'Selected profile: Custom balance profile',
        'Profile source: Operator sheet 7',
        'No limit set',
        'Reference strap count: 2',
        'Strap: LC 500 daN; STF 250 daN; angle 80°.',
        'Independent anchor points required by this model: 4.',
        'Check the input data and bind the case to the current plan again.',
      ]) {
        assert.ok(section.includes(text), `${kind}: missing ${text}`)
      }
      // The second vehicle carries nothing: its balance stops after the reason.
      assert.ok(section.includes('There is no placed cargo in this transport unit.'), kind)
      // The unbound case prints its inputs but no figures.
      const unbound = doc.pages.slice(order[5][1]).map((items) => items.map((i) => i.text).join('\n')).join('\n')
      assert.ok(unbound.includes('The strap count is undetermined.') && unbound.includes('Saved case input data'), kind)
      assert.ok(!unbound.split('External unit codes')[0].includes('Calculated data for this unit only'), kind)
      assert.equal(section.match(/\d\.\d{3,}/g), null, `${kind}: a value with more than two decimals`)
      assertInsideGrid(doc)
    }
  })
})

const PROFILE = {
  companyName: 'Nordlicht Logistik GmbH',
  address: 'Hafenstraße 12, 20457 Hamburg',
  vatId: 'DE123456789',
  contact: 'dispo@nordlicht.example · +49 40 123456',
  accentColor: '#1f6f8b',
  footer: 'Nordlicht Logistik GmbH · Amtsgericht Hamburg HRB 123456 · Geschäftsführung: Dispo-Team',
}

describe('company header and footer in Chromium', { skip: process.argv.includes('--plan-only') }, () => {
  for (const [name, kind] of [
    ['demo', 'loadingPlan'],
    ['demo', 'instructions'],
    ['pallets', 'palletLabels'],
  ]) {
    it(`the ${kind} carries the company header on its first page and the footer on every page`, async () => {
      const doc = await report(name, kind, { branding: PROFILE })
      assert.equal(doc.error, undefined)
      const first = doc.pages[0]
      for (const text of [PROFILE.companyName, PROFILE.address, PROFILE.vatId, PROFILE.contact]) {
        const item = first.find((i) => i.text === text)
        assert.ok(item && item.baseline < 50, `${text} is not in the header`)
      }
      doc.pages.forEach((items, i) => {
        const footer = items.find((item) => item.text === PROFILE.footer)
        assert.ok(footer && Math.abs(footer.baseline - 280) < 0.5, `page ${i + 1}: the company footer does not end at 280 mm`)
        // Body text stops at 250 mm: below it only the company footer and the page footer.
        for (const item of items.filter((item) => item.baseline > 251)) assert.ok(item === footer || item.baseline > 285, `page ${i + 1}: ${JSON.stringify(item.text)} at ${item.baseline.toFixed(1)} mm`)
      })
      assertInsideGrid(doc)
      assert.ok(inkOfFirstPage(doc.file, `branded-${kind}`) > 0.01)
    })
  }
})

describe('pallet labels in Chromium', { skip: process.argv.includes('--plan-only') }, () => {
  it('one page per pallet: its position, or why it is not loaded', async () => {
    const doc = await report('palletUnplaced', 'palletLabels')
    assert.equal(doc.error, undefined)
    assert.equal(doc.fileName, 'PAL-8-pallet-labels.pdf')
    assert.equal(doc.pages.length, 3)
    const pageText = doc.pages.map((items) => items.map((i) => i.text).join('\n'))
    assert.ok(pageText[0].includes('Pallet 1') && pageText[0].includes('PAL-8 · Vehicle 1 · loading step 1'))
    for (const n of [2, 3]) assert.match(pageText[n - 1], new RegExp(`Pallet ${n}[\\s\\S]*PAL-8 · Do not load: \\S`))
    doc.pages.forEach((items, i) => assert.ok(items.some((item) => item.text === 'Stowra · PAL-8') && items.some((item) => item.text === `${i + 1} / 3`)))
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'palletUnplaced-labels') > 0.01)
  })

  it('a pallet page: mass, centre of gravity, both diagrams and the cartons in assembly order', async () => {
    const doc = await report('pallets', 'palletLabels')
    assert.equal(doc.error, undefined)
    for (const text of ['Pallet contents · pallet 1', 'Gross mass: ', 'Calculated pallet center of gravity: X ', 'Top view · X/Y', 'Side view · X/Z', 'Deck top: Z 14.4 cm.', 'Assembly step 1 · ', '· source unit cartons #', 'Carton <A&B>', 'Fragile', 'horizontal-only rotation']) {
      assert.ok(doc.text.includes(text), `missing ${text}`)
    }
    const steps = [...doc.text.matchAll(/Assembly step (\d+) · [^\n]* → pallet 1/g)].map((m) => Number(m[1]))
    assert.deepEqual(steps, steps.map((_, i) => i + 1))
    assertInsideGrid(doc)
    assert.ok(inkOfFirstPage(doc.file, 'pallets-labels') > 0.01)
  })

  it('36 pallets of five cartons print on 36 pages, each pallet\'s label with its whole carton list', async () => {
    const doc = await report('palletRun', 'palletLabels', { noPlan: true })
    assert.equal(doc.error, undefined)
    const pages = pdfText(doc.file)
    assert.equal(pages.length, 36)
    pages.forEach((text, i) => {
      const pallet = i + 1
      assert.ok(text.includes(`Pallet ${pallet}\n`), `page ${pallet} is not pallet ${pallet}'s label`)
      const entries = [...text.matchAll(/Assembly step (\d+) · .* → pallet (\d+)/g)]
      assert.deepEqual(new Set(entries.map((m) => Number(m[2]))), new Set([pallet]), `page ${pallet}`)
      const cartons = Number(/Cartons: (\d+)/.exec(text)?.[1])
      assert.deepEqual(entries.map((m) => Number(m[1])), Array.from({ length: cartons }, (_, k) => k + 1), `page ${pallet}`)
    })
    assertInsideGrid(doc)
  })

  it('labels made before any plan say that no position is assigned, on every pallet', async () => {
    const doc = await report('pallets', 'palletLabels', { noPlan: true })
    assert.equal(doc.error, undefined)
    const pallets = doc.text.match(/^Pallet \d+$/gm).length
    assert.ok(pallets >= 1)
    assert.equal(doc.text.match(/No position in the vehicle has been assigned yet\./g)?.length, pallets)
  })

  it('a project without pallets refuses the labels', async () => {
    const doc = await report('noReference', 'palletLabels')
    assert.equal(doc.error, 'В этом проекте пока нет готовых паллет.')
  })

  it('both planning reports append the pallet pages before the analysis sections', async () => {
    for (const kind of ['loadingPlan', 'instructions']) {
      const doc = await report('pallets', kind)
      assert.equal(doc.error, undefined)
      assert.ok(pageOfTitle(doc, 'Pallet contents · pallet 1') > 0, kind)
      assert.ok(doc.text.includes('Top view · X/Y'), kind)
      assertInsideGrid(doc)
    }
  })
})

/** The first page whose running title (or first line) is the title, or -1. */
function pageOfTitle(doc, title) {
  return doc.pages.findIndex((items) => items.slice(0, 3).some((item) => item.text === title))
}
