// The loading instructions: the saved layout of each vehicle cut into numbered stages with a top and a
// side diagram each, a tick box per unit or row, check lists before and after loading, and the plan code
// on every page.
import { fingerprint_matches, floor_rule_stale } from '../../engine/core/fingerprint'
import { container_figures, oriented_mass_center, rowsById } from '../../engine/core/geometry'
import type { Placement, Plan, Project } from '../../engine/core/model'
import { clearancesOf, cylinderAxisOf, handlingLiftOf, loadingModeOf } from '../../engine/core/readings'
import { container_body } from '../../engine/core/records'
import { validate_project } from '../../engine/core/validate'
import { verify_plan } from '../../engine/core/verify'
import type { LanguageCode } from '../../engine/i18n'
import type { TranslationParams } from '../../engine/i18n'
import { plan_quality } from '../../engine/solvers/planQuality'
import type { CompanyProfile } from '../../engine/workspace/companyProfile'
import { build_instruction_model, cut_name, NAME_LIMIT, original_axes, plan_code, step_ranges, type InstructionModel, type InstructionRow, type InstructionStage, type InstructionVehicle } from './instructionModel'
import { draw_loading_diagram, view_height, type DiagramView } from './loadingDiagram'
import { render_report_diagram, type DiagramRenderer } from './reportDiagram'
import { create_report_document, CREW_FOOTER, draw_company_header, draw_page_footers, fit_width, GRID, report_flow, set_style, text_bottom, type Doc, type ReportFlow } from './reportDocument'
import type { FontLoader } from './reportFonts'
import { BILINGUAL, FRAME, INSTRUCTIONS as T } from './reportTexts'
import { report_translator, report_units, stored_text, type ReportUnits } from './reportUnits'
import { equipment_name, local_date_time, printed_project } from './reportNames'

export interface InstructionOptions {
  branding?: CompanyProfile
  onProgress?: (progress: { completed: number; total: number }) => void
  /** Units per stage, 1 to 12; absent: the default, and compact mode for long plans. */
  unitsPerStage?: number
  fontLoader?: FontLoader
  now?: Date
  /** The sections appended after the instructions' own (pallets, analyses). */
  append?: AppendSections
  diagram?: DiagramRenderer
}

export type AppendSections = (flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode) => Promise<void>

export const INSTRUCTIONS_SUFFIX = '-loading-instructions.pdf'

/** Refuses what must not be drawn; answers nothing when the instructions may be made. */
export function instruction_refusal(project: Project, plan: Plan | undefined, unitsPerStage: number | undefined): string | null {
  if (unitsPerStage !== undefined && !(Number.isInteger(unitsPerStage) && unitsPerStage >= 1 && unitsPerStage <= 12)) return T.perStage
  try {
    // An out-of-date plan is named as such before its layout is judged against the edited project.
    if (!plan || !fingerprint_matches(project, plan.fingerprint) || floor_rule_stale(project, plan)) return T.calculateFirst
    if (validate_project(project).length > 0 || !verify_plan(project, plan)) return T.invalidLayout
  } catch {
    return T.invalidLayout
  }
  return null
}

interface Context {
  doc: Doc
  flow: ReportFlow
  u: ReportUnits
  project: Project
  plan: Plan
  model: InstructionModel
  /** The heading in the first language and, when it differs, the second language's on a next line. */
  bi: (key: string, params?: TranslationParams) => string
  /** Starts a page for a new section; later pages of it carry its title. */
  newSection: (title: string) => void
  diagram: DiagramRenderer
}

const PICTURES_AHEAD = 6
/** Space above and below the lines of a stage entry, inside its separator lines. */
const ENTRY_PAD = 1.2
const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0))

function checkLine(c: Context, text: string): void {
  const { flow, doc } = c
  const height = flow.measure(text, { indent: 8 })
  flow.ensure(height)
  const y = flow.getY()
  doc.setDrawColor('#294333')
  doc.setLineWidth(0.3)
  doc.rect(GRID.left, y + 0.4, 3.5, 3.5)
  flow.paragraph(text, { indent: 8 })
}

function heading(c: Context, key: string, params?: TranslationParams): void {
  c.flow.ensure(17)
  c.flow.paragraph(c.bi(key, params), { size: 14, bold: true, gap: 3 })
}

function weightText(c: Context, weight: number | null): string {
  return weight === null ? c.bi(FRAME.weightUnknown) : c.u.text(FRAME.kgSuffix, { p0: c.u.num(weight, 'mass') })
}

function coordinate(c: Context, first: number, last: number): string {
  const a = c.u.coordinate(first)
  return Math.abs(first - last) <= 0.001 ? a : `${a} → ${c.u.coordinate(last)}`
}

function handling(c: Context, row: InstructionRow, compact: boolean): string {
  const unit = row.units[0]!
  const { row: cargo, placement } = unit
  const parts: string[] = []
  const steps = [...new Set(row.units.flatMap((x) => x.supportSteps))].sort((a, b) => a - b)
  if (steps.length > 0) parts.push(c.bi(T.supportedBy, { p0: compact ? step_ranges(steps) : steps.join(', '), p1: steps.length }))
  else parts.push(c.bi(T.onFloor))
  if (cargo.shape === 'cylinder') parts.push(c.u.text(T.cylinderAxis, { p0: cylinderAxisOf(placement).toUpperCase() }))
  if (cargo.floorOnly) parts.push(c.bi(T.floorOnly))
  if (!cargo.stackable) parts.push(c.bi(T.noTop))
  if (cargo.maxTopLoad !== undefined && cargo.maxTopLoad !== null) parts.push(c.u.text(T.topLoad, { p0: c.u.num(cargo.maxTopLoad, 'mass') }))
  if (unit.pinned) parts.push(c.u.text(T.pinned))
  if (cargo.unloadOrder !== undefined && cargo.unloadOrder > 0) parts.push(c.u.text(T.unloadGroup, { p0: cargo.unloadOrder }))
  return parts.join(' · ')
}

function entryLines(c: Context, row: InstructionRow, compact: boolean, noted: Set<number>): { text: string; size: number; bold: boolean; color: string }[] {
  const first = row.units[0]!
  const last = row.units.at(-1)!
  const p = first.placement
  const q = last.placement
  const cargo = first.row
  const title =
    row.units.length === 1 && !compact
      ? c.bi(T.unitEntry, { p0: p.step, p1: first.rowNumber, p2: p.instance })
      : c.bi(T.rowEntry, { p0: p.step, p1: q.step, p2: first.rowNumber, p3: p.instance, p4: q.instance, p5: row.units.length })
  const lines = [
    { text: `${title} — ${cut_name(cargo.name)}`, size: compact ? 8 : 10, bold: true, color: '#294333' },
    {
      text: c.u.text(T.position, {
        p0: coordinate(c, p.x, q.x),
        p1: coordinate(c, p.y, q.y),
        p2: c.u.coordinate(p.z),
        p3: c.u.num(p.length, 'length', 1),
        p4: c.u.num(p.width, 'length', 1),
        p5: c.u.num(p.height, 'length', 1),
        p6: weightText(c, cargo.weight),
      }),
      size: compact ? 8 : 9,
      bold: false,
      color: '#294333',
    },
    { text: handling(c, row, compact), size: compact ? 7.5 : 8.5, bold: false, color: '#596c60' },
  ]
  if (cargo.massCenter) {
    const centre = oriented_mass_center(cargo, p)
    lines.push({
      text: c.u.text(T.originalAxes, { p0: original_axes(p.orientationCode), p1: c.u.coordinate(centre.x), p2: c.u.coordinate(centre.y), p3: c.u.coordinate(centre.z) }),
      size: 8.5,
      bold: false,
      color: '#596c60',
    })
  }
  const needsEnd = cargo.note.trim() !== '' || cargo.name.length > NAME_LIMIT
  if (needsEnd && (!compact || !noted.has(first.rowNumber))) {
    noted.add(first.rowNumber)
    lines.push({ text: c.u.text(T.seeEnd, { p0: first.rowNumber }), size: 8, bold: false, color: '#68766b' })
  }
  return lines
}

type EntryLine = ReturnType<typeof entryLines>[number]

const entryStyle = (l: EntryLine) => ({ size: l.size, bold: l.bold, color: l.color, rightRoom: 12, gap: 0.4 })

/** The height an entry takes between its separator lines. */
function entryHeight(c: Context, lines: readonly EntryLine[]): number {
  return lines.reduce((h, l) => h + c.flow.measure(l.text, entryStyle(l)), 0) + 2 * ENTRY_PAD
}

/** Draws an entry kept whole on a page; `keep` is the height that must fit with it (the entry after it, when it would stand alone). */
function drawEntry(c: Context, lines: readonly EntryLine[], keep: number): void {
  const { flow, doc } = c
  flow.ensure(keep)
  const top = flow.getY()
  doc.setDrawColor('#cfd8ca')
  doc.setLineWidth(0.25)
  doc.line(GRID.left, top, GRID.right, top)
  doc.setDrawColor('#294333')
  doc.setLineWidth(0.35)
  doc.rect(190, top + 1.6, 4, 4)
  flow.setY(top + ENTRY_PAD)
  // A page keeps the entry whole: its height was ensured above.
  for (const l of lines) flow.paragraph(l.text, entryStyle(l))
  flow.setY(flow.getY() + ENTRY_PAD)
}

interface ViewLayout {
  view: DiagramView
  pixelWidth: number
  pixelHeight: number
  width: number
  height: number
  x: number
}

/** Room for the captions under a picture. */
const CAPTION = 5

function diagramLayout(c: Context, vehicle: InstructionVehicle): { views: ViewLayout[]; sideBySide: boolean } {
  const body = vehicle.equipment
  const sideBySide = c.model.compact || body.length < 3 * Math.max(body.width, body.height)
  const pixelWidth = sideBySide ? 600 : 1200
  const width = sideBySide ? 86 : GRID.width
  const views = (['top', 'side'] as const).map((view, i) => {
    const pixelHeight = view_height(pixelWidth, view === 'top' ? body.width : body.height, body.length)
    return { view, pixelWidth, pixelHeight, width, height: (width * pixelHeight) / pixelWidth, x: sideBySide && i === 1 ? GRID.right - width : GRID.left }
  })
  return { views, sideBySide }
}

function viewTitle(c: Context, view: DiagramView): string {
  return `${c.bi(view === 'top' ? FRAME.topView : FRAME.sideView)} · ${view === 'top' ? 'X/Y' : 'X/Z'}`
}

function titleHeight(c: Context, v: ViewLayout): number {
  set_style(c.doc, 8, true, '#294333')
  return c.doc.splitTextToSize(viewTitle(c, v.view), v.width).length * 3.6 + 1
}

/** The pictures of one vehicle's two views: earlier units grey, the highlighted ones in colour. */
function renderViews(c: Context, vehicle: InstructionVehicle, placements: readonly Placement[], highlight: ReadonlySet<string> | undefined, badges: 'highlight' | 'none'): Promise<string[]> {
  const { project } = c
  const rows = rowsById(project.cargo)
  const vehicles = Array.from({ length: project.equipment.count }, (_, i) => container_body(project, i))
  const { views } = diagramLayout(c, vehicle)
  return Promise.all(
    views.map((v) =>
      c.diagram(
        draw_loading_diagram({ vehicles, vehicle: vehicle.index, view: v.view, width: v.pixelWidth, height: v.pixelHeight, placements, rows, ...(highlight ? { highlight } : {}), badges }),
      ),
    ),
  )
}

function drawDiagrams(c: Context, vehicle: InstructionVehicle, images: readonly string[]): void {
  const { flow, doc } = c
  const { views, sideBySide } = diagramLayout(c, vehicle)
  const block = (list: ViewLayout[]) => Math.max(...list.map((v) => titleHeight(c, v) + v.height + CAPTION))
  const drawView = (v: ViewLayout, image: string, y: number) => {
    set_style(doc, 8, true, '#294333')
    const lines = doc.splitTextToSize(viewTitle(c, v.view), v.width) as string[]
    lines.forEach((line, i) => doc.text(line, v.x, y + 3 + i * 3.6))
    const top = y + titleHeight(c, v)
    doc.addImage(image, 'JPEG', v.x, top, v.width, v.height)
    set_style(doc, 7, false, '#596c60')
    const base = top + v.height + 3.5
    doc.text(c.bi(FRAME.closedEnd).split('\n').join(' / '), v.x, base)
    doc.text(c.bi(FRAME.doors).split('\n').join(' / '), v.x + v.width, base, { align: 'right' })
  }
  if (sideBySide) {
    const height = block(views)
    flow.ensure(height + 3)
    const y = flow.getY()
    views.forEach((v, i) => drawView(v, images[i]!, y))
    flow.setY(y + height + 2)
  } else {
    views.forEach((v, i) => {
      const height = block([v])
      flow.ensure(height + 3)
      const y = flow.getY()
      drawView(v, images[i]!, y)
      flow.setY(y + height + 2)
    })
  }
}

function stageViews(c: Context, vehicle: InstructionVehicle, stage: InstructionStage): Promise<string[]> {
  const highlight = new Set(stage.units.map((x) => x.placement.unitId))
  return renderViews(c, vehicle, [...stage.before, ...stage.units.map((x) => x.placement)], highlight, stage.compact ? 'none' : 'highlight')
}

async function drawStage(c: Context, vehicle: InstructionVehicle, stage: InstructionStage, pictures: Promise<string[]>): Promise<void> {
  const { flow, u, doc } = c
  c.newSection(c.bi(T.stageTitle, { p0: vehicle.index + 1, p1: stage.number, p2: vehicle.stages.length }).split('\n')[0]!)
  flow.paragraph(c.bi(T.stageTitle, { p0: vehicle.index + 1, p1: stage.number, p2: vehicle.stages.length }), { size: 15, bold: true, gap: 2 })
  flow.paragraph(u.text(T.stageSteps, { p0: stage.firstStep, p1: stage.lastStep, p2: stage.before.length, p3: stage.remainingAfter }), { size: 9.5 })
  flow.paragraph(u.text(stage.compact ? T.legendCompact : T.legend), { size: 8.5, color: '#596c60' })
  const loadedText = c.bi(T.loaded).split('\n')
  const orderText = c.bi(T.loadingOrder).split('\n')
  const columnsHeight = Math.max(loadedText.length, orderText.length) * 3.8 + 2
  const noted = new Set<number>()
  const entries = stage.rows.map((row) => entryLines(c, row, stage.compact, noted))
  const heights = entries.map((lines) => entryHeight(c, lines))
  drawDiagrams(c, vehicle, await pictures)
  flow.ensure(Math.max(12, columnsHeight))
  const y = flow.getY()
  set_style(doc, 9, true, '#294333')
  orderText.forEach((line, i) => doc.text(line, GRID.left, y + 3.5 + i * 3.8))
  loadedText.forEach((line, i) => doc.text(line, GRID.right, y + 3.5 + i * 3.8, { align: 'right' }))
  flow.setY(y + columnsHeight)
  // A stage that runs onto another page takes at least two entries there, never its last one alone.
  entries.forEach((lines, i) => drawEntry(c, lines, i === entries.length - 2 ? heights[i]! + heights[i + 1]! : heights[i]!))
}

async function drawVehicle(c: Context, vehicle: InstructionVehicle, done: () => void): Promise<void> {
  const { flow, u, project } = c
  const body = vehicle.equipment
  const figures = container_figures(project, vehicle.placements, vehicle.index)
  c.newSection(c.bi(T.overview, { p0: vehicle.index + 1 }).split('\n')[0]!)
  flow.paragraph(c.bi(T.overview, { p0: vehicle.index + 1 }), { size: 16, bold: true, gap: 2 })
  flow.paragraph(equipment_name(body, u.language), { size: 11, bold: true })
  flow.paragraph(
    u.text(T.inside, { p0: u.num(body.length, 'length', 1), p1: u.num(body.width, 'length', 1), p2: u.num(body.height, 'length', 1), p3: u.num(body.doorWidth, 'length', 1), p4: u.num(body.doorHeight, 'length', 1) }),
  )
  flow.paragraph(u.text(T.unitsStagesFill, { p0: vehicle.units.length, p1: vehicle.stages.length, p2: u.plain(figures.fill, 1, true) }))
  flow.paragraph(figures.unknown === 0 ? u.text(T.cargoMass, { p0: u.num(figures.mass, 'mass') }) : u.text(T.knownMass, { p0: u.num(figures.mass, 'mass'), p1: figures.unknown }))
  if (vehicle.units.length === 0) {
    flow.paragraph(u.text(T.emptyVehicle), { bold: true, color: '#986320' })
    return
  }
  drawDiagrams(c, vehicle, await renderViews(c, vehicle, vehicle.placements, undefined, 'none'))
  flow.paragraph(u.text(T.listOnStages), { size: 9, color: '#596c60' })
  // Rasterising a picture waits mostly on the browser's image decoding, so the next stages' pictures
  // are made while this one is written; a few at a time keeps the memory they take small.
  const pictures: Promise<string[]>[] = []
  const start = (i: number) => {
    const stage = vehicle.stages[i]
    if (!stage || pictures[i]) return
    pictures[i] = stageViews(c, vehicle, stage)
    // A failure surfaces when its stage is drawn; until then it must not count as unhandled.
    pictures[i].catch(() => undefined)
  }
  for (let i = 0; i < PICTURES_AHEAD; i++) start(i)
  for (const [i, stage] of vehicle.stages.entries()) {
    start(i + PICTURES_AHEAD)
    await drawStage(c, vehicle, stage, pictures[i]!)
    pictures[i] = Promise.resolve([])
    done()
    await yieldToPage()
  }
}

function modeLine(c: Context): string {
  const { project, u } = c
  const cl = clearancesOf(project)
  return u.text(FRAME.modeLine, {
    p0: u.text(loadingModeOf(project) === 'straight' ? FRAME.modeStraight : FRAME.modeGeometry),
    p1: u.num(cl.wall ?? 0, 'length', 1),
    p2: u.num(cl.ceiling ?? 0, 'length', 1),
    p3: u.num(cl.door ?? 0, 'length', 1),
    p4: u.num(handlingLiftOf(project) ?? 0, 'length', 1),
  })
}

/** Draws the instructions; the checks must have passed. */
export async function build_loading_instructions(source: Project, plan: Plan, language: LanguageCode, options: InstructionOptions = {}): Promise<Doc> {
  const project = printed_project(source)
  const second = project.documentSecondaryLanguage && project.documentSecondaryLanguage !== language ? project.documentSecondaryLanguage : undefined
  const u = await report_units_loaded(project, language, second)
  const profile = options.branding
  const doc = await create_report_document(project, language, profile ? JSON.stringify(profile) : '', options.fontLoader)
  doc.setLineHeightFactor(1.3)
  // The code ties the paper to the saved plan: it is made of the project as saved.
  const code = await plan_code(source, plan)
  const reference = project.reference.trim() || 'Stowra'
  doc.setProperties({ title: `${u.text(T.title)} · ${project.name}`, subject: u.text(T.subject), creator: 'Stowra' })
  const bottom = text_bottom(profile)
  let section: string | undefined
  let fresh = true
  // The appended sections (pallets, analyses) give each page their own running title, the first one included.
  let appending = false
  const pageHeader = (d: Doc) => {
    set_style(d, 7, false, '#788973')
    const label = `${reference} · ${u.text(T.planCode, { p0: code })}`
    d.text(fit_width(d, label.length > 110 ? `${label.slice(0, 109)}…` : label, GRID.width), GRID.left, 12)
    if (!fresh && section) {
      set_style(d, 9, true, '#627859')
      d.text(fit_width(d, section, GRID.width), GRID.left, 17.5)
      return GRID.top + 2
    }
    return GRID.top
  }
  pageHeader(doc)
  const firstY = profile ? draw_company_header(doc, profile, 20, bottom) : GRID.top
  const flow = report_flow(doc, {
    bottom,
    firstY,
    lineFactor: 1.3,
    gap: 2,
    size: 10,
    color: '#294333',
    onPage: (d, running) => {
      if (appending) {
        section = running
        fresh = false
      }
      const y = pageHeader(d)
      fresh = false
      return y
    },
  })
  const bi = (key: string, params?: TranslationParams) => {
    const first = u.text(key, params)
    if (!u.second || !BILINGUAL.has(key)) return first
    const other = u.second(key, params)
    return other === first ? first : `${first}\n${other}`
  }
  const model = build_instruction_model(project, plan, options.unitsPerStage)
  const c: Context = {
    doc,
    flow,
    u,
    project,
    plan,
    model,
    bi,
    diagram: options.diagram ?? render_report_diagram,
    newSection: (title) => {
      fresh = true
      section = undefined
      flow.page()
      section = title
      fresh = false
    },
  }
  // The closing sections follow the last stage on its page: each heading needs only its room, and a
  // page they run onto carries the section's title.
  const sectionHeading = (key: string) => {
    section = undefined
    heading(c, key)
    section = bi(key).split('\n')[0]!
  }

  // Title block.
  flow.paragraph('Stowra', { size: 10, bold: true, color: '#698072', gap: 1 })
  flow.paragraph(bi(T.title), { size: 23, bold: true, gap: 1.5 })
  flow.paragraph(project.name, { size: 16, bold: true, gap: 1.5 })
  const when = local_date_time(options.now ?? new Date(), language)
  flow.paragraph(`${project.reference.trim() || u.text(FRAME.noNumber)} · ${when}`, { size: 10 })
  if (project.origin.trim() !== '' || project.destination.trim() !== '') flow.paragraph(`${project.origin.trim() || '—'} → ${project.destination.trim() || '—'}`)
  flow.paragraph(u.text(T.planCode, { p0: code }), { bold: true })
  flow.paragraph(u.text(T.placedSummary, { p0: model.totals.placed, p1: model.totals.units, p2: project.equipment.count, p3: model.totals.stages }), { size: 11, bold: true })
  flow.paragraph(u.text(T.paperNote), { size: 9, color: '#596c60' })

  heading(c, T.beforeLoading)
  for (const key of [T.checkReference, T.checkGoods, T.checkMethod]) checkLine(c, u.text(key))
  flow.paragraph(u.text(T.checkedBy), { gap: 5 })

  heading(c, T.howToRead)
  const explain = model.compact ? [T.compactRows, T.compactColours, T.compactTick] : [T.stageColours]
  for (const key of [...explain, T.numbering, T.coordinates, T.sideProjection]) flow.paragraph(u.text(key), { size: 9 })
  if (project.cargo.some((row) => row.massCenter !== undefined)) flow.paragraph(u.text(T.massCentreAxes), { size: 9 })
  const quality = plan_quality(project, plan)
  const warn = { size: 10, bold: true, color: '#986320' }
  if (model.unplaced.length > 0) flow.paragraph(u.text(T.warnUnplaced, { p0: model.unplaced.length }), warn)
  if (quality.loadingBlocked > 0) flow.paragraph(u.text(T.warnStraight, { p0: quality.loadingBlocked }), warn)
  if (quality.unknownMass > 0) flow.paragraph(u.text(T.warnWeight, { p0: quality.unknownMass }), warn)

  let completed = 0
  const total = model.totals.stages
  const done = () => {
    completed += 1
    options.onProgress?.({ completed, total })
  }
  for (const vehicle of model.vehicles) {
    await drawVehicle(c, vehicle, done)
  }

  const noted = project.cargo.map((row, i) => ({ row, number: i + 1 })).filter(({ row }) => row.note.trim() !== '' || row.name.length > NAME_LIMIT)
  if (noted.length > 0) {
    sectionHeading(T.fullNames)
    for (const { row, number } of noted) {
      flow.paragraph(u.text(T.itemName, { p0: number, p1: row.name }), { size: 11, bold: true, gap: 1 })
      if (row.note.trim() !== '') flow.paragraph(row.note, { size: 9.5 })
    }
  }
  if (model.unplaced.length > 0) {
    sectionHeading(FRAME.unplacedLocations)
    flow.paragraph(u.text(T.unplacedIntro), warn)
    for (const unit of model.unplaced) {
      flow.paragraph(u.text(T.unplacedUnit, { p0: unit.rowNumber, p1: unit.row?.name ?? unit.cargoId, p2: unit.instance, p3: stored_text(u.language, unit.reason) }), { size: 9.5 })
    }
  }
  sectionHeading(FRAME.quality)
  flow.paragraph(modeLine(c), { size: 9.5 })
  for (const assumption of quality.assumptions) flow.paragraph(stored_text(language, assumption), { size: 9, color: '#68766b' })
  for (const issue of quality.issues) flow.paragraph(stored_text(language, issue.detail), { size: 9 })
  const notes = (project.planningNotes ?? []).filter((note) => note.trim() !== '')
  if (notes.length > 0) {
    heading(c, T.projectNotes)
    for (const note of notes) flow.paragraph(stored_text(language, note), { size: 9.5 })
  }
  heading(c, T.afterLoading)
  checkLine(c, u.text(T.checkCount))
  flow.paragraph(u.text(T.responsible), { gap: 4 })

  if (options.append) {
    appending = true
    await options.append(flow, project, plan, language)
  }

  draw_page_footers(doc, profile, { ...CREW_FOOTER, label: `Stowra · ${code}` })
  return doc
}

async function report_units_loaded(project: Project, language: LanguageCode, second: LanguageCode | undefined): Promise<ReportUnits> {
  await report_translator(language)
  if (second) await report_translator(second)
  return report_units(project, language, second)
}

