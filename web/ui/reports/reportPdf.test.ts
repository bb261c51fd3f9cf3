// The reports drawn under Node with the fonts the page serves and read back with pdftotext: names
// pasted with tabs, control and bidi characters, in Arabic or with emoji keep their whole line, and
// what no report font can draw is marked and named; the counts, coordinates and pages the crew reads.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import { PALLET_PRESETS } from '../../engine/core/catalogue'
import type { Equipment, Project } from '../../engine/core/model'
import { verify_plan } from '../../engine/core/verify'
import type { LanguageCode } from '../../engine/i18n'
import { build_pallets } from '../../engine/solvers/palletBuild'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { nodeDiagram, nodeFontLoader, pdfPages } from '../../tests/support/nodeReports'
import type { Doc } from './reportDocument'
import type { FontLoader } from './reportFonts'
import { undrawn_characters } from './guardText'
import { build_loading_instructions } from './loadingInstructions'
import { build_loading_plan } from './loadingPlan'
import { build_pallet_labels } from './palletReport'

const NOW = new Date(Date.UTC(2026, 11, 15, 9, 30))
const drawing = { fontLoader: nodeFontLoader, diagram: nodeDiagram, now: NOW }
const TRAILER = body({ name: 'Trailer', length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 270 })
const FORTY_FOOT = body({ name: '40 ft', length: 1203, width: 235, height: 239, doorWidth: 234, doorHeight: 228 })

function planned(p: Project) {
  return { project: p, plan: { ...solve_plan(p), fingerprint: plan_fingerprint(p) } }
}

/** The families of the embedded fonts, as pdffonts lists them. */
function embeddedFonts(doc: Doc): string[] {
  const dir = mkdtempSync(join(tmpdir(), 'stowra-fonts-'))
  try {
    writeFileSync(join(dir, 'r.pdf'), Buffer.from(doc.output('arraybuffer')))
    const rows = execFileSync('pdffonts', [join(dir, 'r.pdf')], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean)
    return [...new Set(rows.map((line) => line.split(/\s+/)[0]!))].sort()
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}

const NAMES = ['Tab\tname', 'Ctrl\u0001x\u0007y', 'bidi \u202Eabc\u202C end', 'صناديق خشب', 'emoji 😀 box', 'नमस्ते']
const hostile = () =>
  planned(
    project(
      NAMES.map((name, i) => row(`r${i}`, { name, quantity: 2, weight: 12 })),
      { name: 'Paste\tjob', reference: 'REF\t7', origin: 'Riga', destination: 'دبي', equipment: TRAILER },
    ),
  )

describe('texts pasted into a report', () => {
  it('keep every composition row whole in the loading plan; what no font draws is marked and named', async () => {
    const { project: p, plan } = hostile()
    const doc = await build_loading_plan(p, plan, 'en', drawing)
    const text = pdfPages(doc).join('\n')
    const rows = text.split('\n').filter((line) => /^\s*Item \d ·/.test(line))
    expect(rows).toHaveLength(NAMES.length)
    for (const line of rows) expect(line).toMatch(/— 2 pcs · 100 × 50 × 40 cm · 12 kg\/piece$/)
    for (const name of ['Item 1 · Tab name', 'Item 2 · Ctrlxy', 'Item 3 · bidi abc end', 'Item 5 · emoji □ box', 'Item 6 · □□□□□□']) expect(text).toContain(name)
    // The Arabic name is drawn (in its letter forms), not dropped, and so is the destination.
    expect(rows[3]).toMatch(/Item 4 · \S.+—/)
    expect(text).toMatch(/Riga → \S/)
    expect(text).toContain('Paste job')
    expect(text).toContain('Stowra · REF 7')
    // pdftotext marks the right-to-left runs it finds with embeddings of its own; the overrides are the name's.
    expect(text).not.toMatch(/[\u0000-\u0008\u202D\u202E]/)
    expect(undrawn_characters(doc)).toEqual(['😀', 'न', 'म', 'स', '्', 'त', 'े'])
    expect(embeddedFonts(doc)).toEqual(['ReportFallback', 'ReportSans'])
  })

  it('keep the whole name and position on every step of the instructions', async () => {
    const { project: p, plan } = hostile()
    const doc = await build_loading_instructions(p, plan, 'en', drawing)
    const text = pdfPages(doc).join('\n')
    const steps = text.split('\n').filter((line) => /Step \d+ · item \d · unit \d/.test(line))
    expect(steps).toHaveLength(12)
    for (const name of ['Tab name', 'Ctrlxy', 'bidi abc end', 'emoji □ box', '□□□□□□']) expect(steps.filter((line) => line.trim().endsWith(`— ${name}`))).toHaveLength(2)
    expect(text.match(/X \d+ \/ Y \d+ \/ Z \d+ cm · 100 × 50 × 40 cm · 12 kg/g)).toHaveLength(12)
    expect(undrawn_characters(doc)).toContain('😀')
  })

  it('without the fallback face are still drawn whole, the letters it would draw marked and named', async () => {
    const { project: p, plan } = planned(project([row('a', { name: 'صندوق', quantity: 2, weight: 12 })]))
    const refusing: FontLoader = (path) => (path.includes('Fallback') ? Promise.reject(new Error('gone')) : nodeFontLoader(path))
    const doc = await build_loading_plan(p, plan, 'en', { ...drawing, fontLoader: refusing })
    expect(pdfPages(doc)[0]).toContain('Item 1 · □□□□□ — 2 pcs · 100 × 50 × 40 cm · 12 kg/piece')
    expect(undrawn_characters(doc)).toEqual(['ص', 'ن', 'د', 'و', 'ق'])
  })

  it('embed the fallback face only for a project that needs it', async () => {
    const { project: p, plan } = planned(project([row('a', { name: 'Crate — 1,5 m³ · №4 ≤ 20 kg', quantity: 2 })], { origin: 'Kraków', destination: 'Київ' }))
    const doc = await build_loading_plan(p, plan, 'en', drawing)
    expect(undrawn_characters(doc)).toEqual([])
    expect(embeddedFonts(doc)).toEqual(['ReportSans'])
  })
})

describe('instruction pages', () => {
  it.each([
    ['a 13.6 m trailer', TRAILER],
    ['a 40 ft container', FORTY_FOOT],
  ] as [string, Equipment][])('hold a whole default stage under the stacked diagrams of %s; the closing sections follow the last stage', async (_, equipment) => {
    const { project: p, plan } = planned(project([row('a', { name: 'Carton', length: 120, width: 80, height: 100, quantity: 33, weight: 12 })], { equipment }))
    const pages = pdfPages(await build_loading_instructions(p, plan, 'en', drawing))
    const steps = pages.map((page) => (page.match(/Step \d+ · item/g) ?? []).length).filter((n) => n > 0)
    expect(steps).toEqual([6, 6, 6, 6, 6, 3])
    const last = pages.findIndex((page) => page.includes('stage 6 of 6'))
    expect(pages[last]).toContain('Quality and loading conditions')
  })
})

describe('instruction pages of tall entries', () => {
  it('run on with at least two entries, never a stage\'s last one alone', async () => {
    // Every line an entry may have: a name that wraps, the full handling line, the centre of mass and the note's pointer.
    const tall = row('m', {
      name: 'Hydraulic power unit with integrated cooling circuit and the control cabinet on top',
      length: 120,
      width: 80,
      height: 100,
      quantity: 12,
      weight: 640,
      note: 'Lift with the spreader bar only.',
      stackable: false,
      floorOnly: true,
      maxTopLoad: 0,
      unloadOrder: 3,
      massCenter: { x: 50, y: 40, z: 35 },
    })
    const { project: p, plan } = planned(project([tall], { equipment: FORTY_FOOT }))
    const pages = pdfPages(await build_loading_instructions(p, plan, 'en', drawing))
    const steps = pages.map((page) => ({ entries: (page.match(/Step \d+ · item/g) ?? []).length, own: /Steps \d+–\d+ · loaded before this stage/.test(page) })).filter((page) => page.entries > 0)
    expect(steps.reduce((n, page) => n + page.entries, 0)).toBe(12)
    expect(steps[0]!.own).toBe(true)
    for (const page of steps.filter((page) => !page.own)) expect(page.entries).toBeGreaterThanOrEqual(2)
  })
})

describe('a Chinese report', () => {
  it('writes one unit word per quantity, the Chinese one, in both reports; a line of Chinese and Arabic draws both', async () => {
    const { project: p, plan } = planned(project([row('a', { name: '纸箱', quantity: 4, weight: 12, maxTopLoad: 50 })], { documentLanguage: 'zh-CN', origin: '上海', destination: 'دبي' }))
    for (const build of [build_loading_plan, build_loading_instructions]) {
      const doc = await build(p, plan, 'zh-CN', drawing)
      const text = pdfPages(doc).join('\n')
      expect(text).toContain('千克')
      expect(text).toContain('厘米')
      expect(text).not.toMatch(/(?<![A-Za-z])(kg|cm|m³)(?![A-Za-z])/)
      expect(text).toMatch(/上海 → \S/)
      expect(undrawn_characters(doc)).toEqual([])
    }
  })
})

/** The selected rows built into EUR pallets by the real pallet builder, each pallet holding one row's cartons. */
function palletised(p: Project, selected: string[]): Project {
  const spec = structuredClone(PALLET_PRESETS.find((preset) => preset.id === 'eur12080')!.spec)
  const built = build_pallets(p, { spec, selectedCargoIds: selected, mixed: false })
  expect(built.unplaced).toEqual([])
  return { ...p, cargo: built.cargo }
}

describe('the count of places after palletising', () => {
  // 40 cartons of 184 kg make five pallets of eight; with four crates the cargo list holds nine places.
  const palletJob = () => {
    const cartons = row('c', { name: 'Carton', length: 60, width: 40, height: 40, weight: 184, quantity: 40 })
    const crates = row('k', { name: 'Crate', length: 110, width: 75, height: 100, weight: 40, quantity: 4 })
    return planned(palletised(project([cartons, crates], { equipment: TRAILER }), ['c']))
  }

  it.each([
    ['en', '9/9 places', 'Placed 9 of 9 units'],
    ['zh-CN', '9/9 件', '已放置 9/9 件'],
    ['ru', '9/9 мест', 'Размещено 9 из 9 мест'],
  ] as [LanguageCode, string, string][])('is the cargo list\'s in %s: a pallet is one place, its cartons are not missing', async (language, summary, placed) => {
    const { project: p, plan } = palletJob()
    expect(plan.placements).toHaveLength(9)
    const report = pdfPages(await build_loading_plan(p, plan, language, drawing))[0]!
    expect(report).toContain(summary)
    const instructions = pdfPages(await build_loading_instructions(p, plan, language, drawing))[0]!
    expect(instructions).toContain(placed)
    expect(`${report}\n${instructions}`).not.toMatch(/\b45\b/)
  })
})

describe('counts on paper', () => {
  // One row of `count` cartons in a trailer: the composition row, the summary and the vehicle's figures
  // of the loading plan and the instructions' summary each take the form of their count.
  it.each([
    { language: 'en', count: 1, plan: ['— 1 pc ·', '1/1 place ', '1 unit ·'], instructions: 'Placed 1 of 1 unit ·' },
    { language: 'en', count: 2, plan: ['— 2 pcs ·', '2/2 places', '2 units ·'], instructions: 'Placed 2 of 2 units ·' },
    { language: 'ru', count: 1, plan: ['— 1 штука ·', '1/1 место ', '1 место ·'], instructions: 'Размещено 1 из 1 места ·' },
    { language: 'ru', count: 3, plan: ['— 3 штуки ·', '3/3 места', '3 места ·'], instructions: 'Размещено 3 из 3 мест ·' },
    { language: 'ru', count: 21, plan: ['— 21 штука ·', '21/21 место ', '21 место ·'], instructions: 'Размещено 21 из 21 места ·' },
    { language: 'pl', count: 2, plan: ['— 2 szt. ·', '2/2 miejsca', '2 miejsca ·'], instructions: 'Rozmieszczono 2 z 2 miejsc ·' },
    { language: 'fr', count: 1, plan: ['— 1 pc ·', '1/1 colis'], instructions: '1 colis placés sur 1 ·' },
  ] as { language: LanguageCode; count: number; plan: string[]; instructions: string }[])('$language, $count: $plan.0', async ({ language, count, plan: lines, instructions }) => {
    const { project: p, plan } = planned(project([row('a', { name: 'Carton', quantity: count, weight: 12 })], { equipment: TRAILER }))
    const report = pdfPages(await build_loading_plan(p, plan, language, drawing)).join('\n')
    for (const line of lines) expect(report).toContain(line)
    expect(pdfPages(await build_loading_instructions(p, plan, language, drawing))[0]).toContain(instructions)
  })
})

describe('unit coordinates on paper', () => {
  // A paper roll and a drum whose positions carry the leftovers of floating-point arithmetic.
  const noisy = (unitSystem: Project['unitSystem']) => {
    const roll = row('r', { name: 'Paper roll', shape: 'cylinder', cylinderKind: 'roll', length: 100, width: 100, height: 120, weight: 400 })
    const drum = row('d', { name: 'Drum', shape: 'cylinder', cylinderKind: 'bucket', length: 60, width: 60, height: 90, weight: 200 })
    const p = project([roll, drum], { equipment: TRAILER, ...(unitSystem ? { unitSystem } : {}) })
    const plan = planOf(p, [at(roll, 1, 673.2, -0.000000000000043, 0, 1), at(drum, 1, 0.0000000000000036, 140, 0, 2)])
    expect(verify_plan(p, plan)).toBe(true)
    return { p, plan }
  }

  it.each([
    { system: undefined, plan: ['X 673.2 / Y 0.0 / Z 0.0 · 100 × 100 × 120 cm', 'X 0.0 / Y 140.0 / Z 0.0 · 60 × 60 × 90 cm'], steps: ['X 673.2 / Y 0 / Z 0 cm', 'X 0 / Y 140 / Z 0 cm'] },
    { system: 'imperial' as const, plan: ['X 265.0 / Y 0.0 / Z 0.0 · 39.4 × 39.4 × 47.2 in', 'X 0.0 / Y 55.1 / Z 0.0 · 23.6 × 23.6 × 35.4 in'], steps: ['X 265 / Y 0 / Z 0 in', 'X 0 / Y 55.1 / Z 0 in'] },
  ])('print one decimal and never a minus zero in the $system unit lists', async ({ system, plan: planLines, steps }) => {
    const { p, plan } = noisy(system)
    const report = pdfPages(await build_loading_plan(p, plan, 'en', drawing)).join('\n')
    for (const line of planLines) expect(report).toContain(line)
    const instructions = pdfPages(await build_loading_instructions(p, plan, 'en', drawing)).join('\n')
    for (const line of steps) expect(instructions).toContain(line)
    for (const text of [report, instructions]) expect(text).not.toMatch(/-0(?![.,]?0*[1-9])|\d[.,]\d{4,}/)
  })
})

describe('pallet labels', () => {
  const labels = async (p: Project) => pdfPages(await build_pallet_labels(p, undefined, 'en', drawing))

  it('print one page a pallet for 27 pallets of seven or eight cartons, each page its pallet\'s whole carton list', async () => {
    const bearings = row('b', { name: 'Carton of bearings', length: 60, width: 40, height: 40, weight: 184, quantity: 200 })
    const gears = row('g', { name: 'Carton of gears', length: 60, width: 40, height: 50, weight: 200, quantity: 14, note: 'Keep dry' })
    const p = palletised(project([bearings, gears], { reference: 'PAL-27' }), ['b', 'g'])
    const cartons = p.cargo.map((r) => r.pallet!.items.length)
    expect(cartons).toEqual([...Array(25).fill(8), 7, 7])
    const pages = await labels(p)
    expect(pages).toHaveLength(27)
    pages.forEach((page, i) => {
      expect(page).toContain(`Pallet ${i + 1}\n`)
      const steps = [...page.matchAll(/Assembly step (\d+) · .* → pallet (\d+)/g)]
      expect(steps.map((m) => Number(m[2]))).toEqual(Array(cartons[i]).fill(i + 1))
      expect(steps.map((m) => Number(m[1]))).toEqual(Array.from({ length: cartons[i]! }, (_, k) => k + 1))
    })
    // The handling notes and a short note share the position's line.
    expect(pages[0]).toMatch(/X 0 \/ Y 0 \/ Z 14\.4 cm · 60 × 40 × 40 cm · 184 kg · horizontal-only rotation\n/)
    expect(pages[26]).toMatch(/· 200 kg · horizontal-only rotation · Keep dry\n/)
  })

  it('keep a pallet of eight cartons on one page above a company footer, after the header\'s own page', async () => {
    const bearings = row('b', { name: 'Carton of bearings', length: 60, width: 40, height: 40, weight: 184, quantity: 40 })
    const branding = { companyName: 'Acme Logistics', address: 'Dock 4, Riga', vatId: '', contact: '', accentColor: '#336699', footer: 'Acme Logistics SIA · Dock 4 · Riga' }
    const pages = pdfPages(await build_pallet_labels(palletised(project([bearings]), ['b']), undefined, 'en', { ...drawing, branding }))
    expect(pages).toHaveLength(6)
    expect(pages[0]).toContain('Pallet labels and contents')
    pages.slice(1).forEach((page, i) => expect([...page.matchAll(/Assembly step (\d+) · .* → pallet (\d+)/g)].map((m) => `${m[2]}:${m[1]}`)).toEqual(Array.from({ length: 8 }, (_, k) => `${i + 1}:${k + 1}`)))
  })

  it.each([
    { name: 'six cartons on one layer, a low pallet whose side view is as wide as the page', carton: { length: 40, width: 40, height: 40 }, quantity: 6 },
    { name: 'four flat cartons', carton: { length: 60, width: 40, height: 15 }, quantity: 4 },
    { name: 'ten cartons on two layers', carton: { length: 40, width: 40, height: 40 }, quantity: 10 },
    { name: 'six cartons named in Arabic, set in the fallback face', carton: { length: 40, width: 40, height: 40, name: 'صناديق خشب' }, quantity: 6 },
    { name: 'six cartons named in letters no face has', carton: { length: 40, width: 40, height: 40, name: 'नमस्ते box' }, quantity: 6 },
  ])('keep the label of $name on one page with its whole carton list', async ({ carton, quantity }) => {
    const pages = await labels(palletised(project([row('c', { name: 'Carton', weight: 10, quantity, ...carton })]), ['c']))
    expect(pages).toHaveLength(1)
    expect([...pages[0]!.matchAll(/Assembly step (\d+) · /g)].map((m) => Number(m[1]))).toEqual(Array.from({ length: quantity }, (_, k) => k + 1))
  })

  it('run onto a second page only for a long carton list', async () => {
    const note = 'Glass jars: keep the arrows up and never tip the carton on its side'
    const small = row('s', { name: 'Small carton', length: 40, width: 30, height: 25, weight: 6, quantity: 18, note })
    const pages = await labels(palletised(project([small]), ['s']))
    expect(pages).toHaveLength(2)
    // A note too long for the position's line keeps a line of its own.
    expect(pages.join('\n').match(new RegExp(`rotation\\n\\s*${note}\\n`, 'g'))).toHaveLength(18)
    expect(pages.map((page) => (page.match(/Assembly step \d+ ·/g) ?? []).length).reduce((a, b) => a + b, 0)).toBe(18)
    expect(pages[1]).toContain('Pallet contents · pallet 1')
  })
})
