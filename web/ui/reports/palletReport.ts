// The pallet pages: one label and assembly sheet per built pallet (number, position in the vehicle, size
// and mass, centre of gravity, a top and a side diagram with assembly steps, the carton list). They are
// appended to both planning reports and make up the stand-alone pallet labels document.
import { pallet_balance } from '../../engine/core/pallet'
import type { CargoRow, PalletItem, Placement, Plan, Project, UnplacedUnit } from '../../engine/core/model'
import { effectiveRotation, hasTopLoadLimit } from '../../engine/core/readings'
import { validate_project } from '../../engine/core/validate'
import { verify_plan } from '../../engine/core/verify'
import type { LanguageCode } from '../../engine/i18n'
import type { CompanyProfile } from '../../engine/workspace/companyProfile'
import { PALLET_DIAGRAM, pallet_diagram_band, pallet_diagram_svg, type PalletView } from './palletDiagram'
import { render_report_diagram, type DiagramRenderer } from './reportDiagram'
import { create_report_document, CREW_FOOTER, draw_company_header, draw_page_footers, GRID, report_flow, text_bottom, type Doc, type InlineRun, type ReportFlow } from './reportDocument'
import type { FontLoader } from './reportFonts'
import { FRAME, PALLETS as T, PLAN } from './reportTexts'
import { report_translator, report_units, stored_text, type ReportUnits } from './reportUnits'
import { printed_project } from './reportNames'

export const PALLET_LABELS_SUFFIX = '-pallet-labels.pdf'
const DIAGRAM_HEIGHT = (GRID.width * PALLET_DIAGRAM.height) / PALLET_DIAGRAM.width

interface PalletEntry {
  row: CargoRow & { pallet: NonNullable<CargoRow['pallet']> }
  placement: Placement | undefined
  unplaced: UnplacedUnit | undefined
}

/** The project's pallets in pallet-number order with their place in the plan; refuses an unsound project or plan. */
export function pallet_entries(project: Project, plan: Plan | undefined): PalletEntry[] {
  if (validate_project(project).length > 0 || (plan !== undefined && !verify_plan(project, plan))) throw new Error(T.calculateFirst)
  return project.cargo
    .filter((row): row is PalletEntry['row'] => row.pallet !== undefined)
    .map((row) => ({
      row,
      placement: plan?.placements.filter((p) => p.cargoId === row.id).sort((a, b) => a.step - b.step)[0],
      unplaced: plan?.unplaced.find((u) => u.cargoId === row.id),
    }))
    .sort((a, b) => a.row.pallet.number - b.row.pallet.number)
}

function positionText(u: ReportUnits, entry: PalletEntry): string {
  if (entry.placement) return u.text(T.position, { p0: entry.placement.container + 1, p1: entry.placement.step })
  if (entry.unplaced) return u.text(T.doNotLoad, { p0: stored_text(u.language, entry.unplaced.reason) })
  return u.text(T.noPosition)
}

function cartonNotes(u: ReportUnits, item: PalletItem): string[] {
  const row = item.cargo
  const notes = [u.text(effectiveRotation(row) === 'horizontal' ? PLAN.horizontal : PLAN.allRotations)]
  if (!row.stackable) notes.push(u.text(PLAN.noTop))
  if (row.floorOnly) notes.push(u.text(T.bottomLayer))
  if (hasTopLoadLimit(row)) notes.push(u.text(PLAN.topLoad, { p0: u.num(row.maxTopLoad, 'mass', 3) }))
  if (row.unloadOrder !== undefined && row.unloadOrder > 0) notes.push(u.text(PLAN.unloading, { p0: row.unloadOrder }))
  if (item.placement.orientationCode) notes.push(u.text(T.originalAxes, { p0: item.placement.orientationCode }))
  return notes
}

const DIAGRAM_TITLE = { size: 10, bold: true, gap: 0.5 } as const
const CARTON_TITLE = { size: 10, bold: true, gap: 0.6 } as const
/** Space after a carton's entry, in mm. */
const CARTON_GAP = 2
const NOTES_COLOR = '#596e53'
/** Space between the two views set side by side, in mm. */
const VIEWS_GAP = 6
/** The least share of their full height at which the two views share a row even where they would fit one above the other. */
const MIN_ROW_FIT = 0.85
/** The least share of their height the side-by-side views shrink to for the carton list to stay on the page. */
const MIN_VIEW_SHARE = 0.6

const viewTitle = (u: ReportUnits, view: PalletView) => `${u.text(view === 'top' ? FRAME.topView : FRAME.sideView)} · ${view === 'top' ? 'X/Y' : 'X/Z'}`

async function diagram(flow: ReportFlow, u: ReportUnits, entry: PalletEntry, view: PalletView, render: DiagramRenderer): Promise<void> {
  const title = viewTitle(u, view)
  const picture = await render(pallet_diagram_svg(entry.row.pallet, view))
  flow.ensure(flow.measure(title, DIAGRAM_TITLE) + DIAGRAM_HEIGHT + 2)
  flow.paragraph(title, DIAGRAM_TITLE)
  const y = flow.getY()
  flow.doc.addImage(picture, 'JPEG', GRID.left, y, GRID.width, DIAGRAM_HEIGHT)
  flow.setY(y + DIAGRAM_HEIGHT + 2)
}

/**
 * Both views. Most of a view's width is empty background, so the two pallet bands share one row when they
 * fit beside each other at the full height, or nearly: a pallet of a few cartons then keeps its label on
 * one page. A long pallet's views, and a low one's (its side view is as wide as the page), stand one above
 * the other at their full height while the page has room for that; when it has not, they share a row too,
 * no lower than the least a row of nearly fitting views may shrink to.
 * `room` is the height the views may take for the rest of the label to stay on this page: a row shrinks to
 * it, down to a share that keeps the views readable; a list too long even then leaves them whole.
 */
async function diagrams(flow: ReportFlow, u: ReportUnits, entry: PalletEntry, render: DiagramRenderer, room: number): Promise<void> {
  const record = entry.row.pallet
  const views = ['top', 'side'] as const
  const full = views.map((view) => (pallet_diagram_band(record, view).width / PALLET_DIAGRAM.height) * DIAGRAM_HEIGHT)
  const fit = Math.min(1, (GRID.width - VIEWS_GAP) / (full[0]! + full[1]!))
  const fullHeight = DIAGRAM_HEIGHT * fit
  const columnsAt = (scale: number) =>
    views.map((view, i) => {
      const width = full[i]! * fit * scale
      const indent = i === 0 ? 0 : full[0]! * fit * scale + VIEWS_GAP
      return { title: viewTitle(u, view), style: { ...DIAGRAM_TITLE, indent, rightRoom: GRID.width - indent - width }, width }
    })
  const titlesHeight = (columns: ReturnType<typeof columnsAt>) => Math.max(...columns.map((c) => flow.measure(c.title, c.style)))
  // The least share of the row's own height: never below what a row of nearly fitting views prints.
  const least = Math.max(MIN_VIEW_SHARE, (MIN_ROW_FIT * MIN_VIEW_SHARE) / fit)
  // The titles of the narrowest columns take the most lines.
  const fitted = room - titlesHeight(columnsAt(least)) - 2
  const stacked = views.reduce((sum, view) => sum + flow.measure(viewTitle(u, view), DIAGRAM_TITLE) + DIAGRAM_HEIGHT + 2, 0)
  if (fit < MIN_ROW_FIT && (stacked <= room || least > 1 || fitted < least * fullHeight)) {
    for (const view of views) await diagram(flow, u, entry, view, render)
    return
  }
  const pictures = await Promise.all(views.map((view) => render(pallet_diagram_svg(record, view, 'band'))))
  const scale = fitted < fullHeight && fitted >= least * fullHeight ? fitted / fullHeight : 1
  const height = fullHeight * scale
  const columns = columnsAt(scale)
  const titleHeight = titlesHeight(columns)
  flow.ensure(titleHeight + height + 2)
  const y = flow.getY()
  columns.forEach((c, i) => {
    flow.setY(y)
    flow.paragraph(c.title, c.style)
    flow.doc.addImage(pictures[i]!, 'JPEG', GRID.left + c.style.indent, y + titleHeight, c.width, height)
  })
  flow.setY(y + titleHeight + height + 2)
}

interface CartonLine {
  runs: InlineRun[]
  gap: number
}

/**
 * The lines under a carton's title: its position, its handling notes and its note, run together on one
 * line while they fit there (a pallet of a few cartons then keeps its whole list on its label's page),
 * else each on lines of its own.
 */
function cartonLines(flow: ReportFlow, position: string, notes: string, note: string): CartonLine[] {
  const runs: InlineRun[] = [{ text: position, size: 8 }, { text: ` · ${notes}`, size: 8, color: NOTES_COLOR }, ...(note ? [{ text: ` · ${note}`, size: 9 }] : [])]
  const own = (run: InlineRun, gap: number): CartonLine => ({ runs: [{ ...run, text: run.text.replace(/^ · /, '') }], gap })
  if (flow.fitsInline(runs)) return [{ runs, gap: CARTON_GAP }]
  const noteLine = note ? [own(runs[2]!, CARTON_GAP)] : []
  const head = runs.slice(0, 2)
  const after = note ? 0.6 : CARTON_GAP
  if (flow.fitsInline(head)) return [{ runs: head, gap: after }, ...noteLine]
  return [own(head[0]!, 0.6), own(head[1]!, after), ...noteLine]
}

function lineHeight(flow: ReportFlow, line: CartonLine): number {
  if (line.runs.length === 1) return flow.measure(line.runs[0]!.text, { size: line.runs[0]!.size ?? 8, gap: line.gap })
  return flow.measure('X', { size: Math.max(...line.runs.map((run) => run.size ?? 8)), gap: line.gap })
}

async function palletPages(flow: ReportFlow, project: Project, u: ReportUnits, entry: PalletEntry, render: DiagramRenderer): Promise<void> {
  const { row } = entry
  const record = row.pallet
  const { spec } = record
  const num = (value: number | null | undefined, quantity: 'length' | 'mass' | 'area' = 'length') => u.num(value, quantity, 3)
  const at = (value: number) => u.coordinate(value, 3)
  // Tight spacing keeps a pallet with a short carton list on one page, its label.
  const small = { size: 8, color: '#68766b', gap: 0.8 }
  const line = { gap: 1.4 }
  flow.page(u.text(T.running, { p0: record.number }))
  flow.paragraph(u.text(T.pallet, { p0: record.number }), { size: 24, bold: true, gap: 1.5 })
  flow.paragraph(project.name, { size: 12, bold: true, gap: 1 })
  flow.paragraph(`${project.reference.trim() || u.text(FRAME.noNumber)} · ${positionText(u, entry)}`, { size: 10, bold: true })
  flow.paragraph(u.text(T.cartons, { p0: record.items.length, p1: num(row.length), p2: num(row.width), p3: num(row.height) }), line)
  const gross = record.weight === null ? u.text(T.grossUnknown, { p0: num(record.knownWeight, 'mass') }) : u.text(T.gross, { p0: num(record.weight, 'mass') })
  flow.paragraph(gross, { size: 11, bold: true, ...line })
  const tare = spec.tareWeight === null ? u.text(FRAME.unknown) : u.text(FRAME.kgSuffix, { p0: num(spec.tareWeight, 'mass') })
  flow.paragraph(u.text(T.limits, { p0: num(spec.maxHeight), p1: num(spec.maxGrossWeight, 'mass'), p2: tare }), line)
  const balance = pallet_balance(record)
  if (balance.center && balance.offset) {
    const c = balance.center
    flow.paragraph(u.text(T.centre, { p0: at(c.x), p1: at(c.y), p2: at(c.z) }), line)
    flow.paragraph(u.text(T.offset, { p0: at(balance.offset.x), p1: at(balance.offset.y), p2: num(balance.target.x), p3: num(balance.target.y) }), line)
  } else {
    flow.paragraph(u.text(T.centreUnknown), line)
  }
  flow.paragraph(u.text(T.stability), small)
  flow.paragraph(row.bearingArea !== undefined ? u.text(T.bearing, { p0: num(row.bearingArea, 'area') }) : u.text(T.bearingUnknown), small)
  flow.paragraph(u.text(T.upright), small)
  flow.paragraph(u.text(T.checkDeck), small)
  const items = [...record.items].sort((a, b) => a.placement.step - b.placement.step)
  const cartons = items.map((item) => {
    const p = item.placement
    const title = u.text(T.carton, { p0: p.step, p1: item.cargo.name, p2: item.sourceCargoId, p3: item.sourceInstance, p4: record.number })
    const weight = item.cargo.weight === null ? u.text(FRAME.weightUnknown) : u.text(FRAME.kgSuffix, { p0: num(item.cargo.weight, 'mass') })
    const position = u.text(T.cartonPosition, { p0: at(p.x), p1: at(p.y), p2: at(p.z + spec.deckHeight), p3: num(p.length), p4: num(p.width), p5: num(p.height), p6: weight })
    const lines = cartonLines(flow, position, cartonNotes(u, item).join(' · '), item.cargo.note.trim())
    return { title, lines, height: flow.measure(title, CARTON_TITLE) + lines.reduce((sum, line) => sum + lineHeight(flow, line), 0) }
  })
  const diagramNote = u.text(T.diagramNote)
  const coordinates = u.text(T.coordinates, { p0: num(spec.deckHeight) })
  const below = flow.measure(diagramNote, { size: 8, gap: 0.8 }) + flow.measure(coordinates, { size: 8 }) + cartons.reduce((sum, c) => sum + c.height, 0)
  // Half a millimetre to spare: views shrunk to the exact room would leave the last carton a rounding error too low.
  await diagrams(flow, u, entry, render, flow.bottom - flow.getY() - below - 0.5)
  flow.paragraph(diagramNote, { size: 8, gap: 0.8 })
  flow.paragraph(coordinates, { size: 8 })
  for (const carton of cartons) {
    // An entry is kept together, a long one for its first 24 mm.
    flow.ensure(Math.min(carton.height, 24))
    flow.paragraph(carton.title, CARTON_TITLE)
    for (const line of carton.lines) {
      const [run, ...more] = line.runs
      if (more.length === 0) flow.paragraph(run!.text, { size: run!.size ?? 8, ...(run!.color ? { color: run!.color } : {}), gap: line.gap })
      else flow.inline(line.runs, { size: 8, gap: line.gap })
    }
  }
}

/** Appends one page (or more, for a long carton list) per pallet; nothing when the project has no pallets. */
export async function appendPalletReport(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): Promise<void> {
  if (!project.cargo.some((row) => row.pallet !== undefined)) return
  const entries = pallet_entries(project, plan)
  const u = report_units(project, language)
  for (const entry of entries) await palletPages(flow, project, u, entry, render_report_diagram)
}

export interface PalletLabelOptions {
  branding?: CompanyProfile
  fontLoader?: FontLoader
  diagram?: DiagramRenderer
}

/** The stand-alone pallet labels document; the plan may be absent (labels before any plan). */
export async function build_pallet_labels(source: Project, plan: Plan | undefined, language: LanguageCode, options: PalletLabelOptions = {}): Promise<Doc> {
  const project = printed_project(source)
  await report_translator(language)
  if (!project.cargo.some((row) => row.pallet !== undefined)) throw new Error(T.none)
  const entries = pallet_entries(project, plan)
  const u = report_units(project, language)
  const profile = options.branding
  const doc = await create_report_document(project, language, profile ? JSON.stringify(profile) : '', options.fontLoader)
  doc.setLineHeightFactor(1.25)
  doc.setProperties({ title: `${u.text(T.labelsTitle)} · ${project.name}`, creator: 'Stowra' })
  const bottom = text_bottom(profile)
  const firstY = profile ? draw_company_header(doc, profile, 20, bottom) : GRID.top
  const flow = report_flow(doc, { bottom, firstY, lineFactor: 1.25, gap: 2.3, size: 9, color: '#294333' })
  if (profile) {
    flow.paragraph(u.text(T.labelsTitle), { size: 18, bold: true, gap: 1.5 })
    flow.paragraph(project.name, { size: 12, bold: true })
  }
  for (const entry of entries) await palletPages(flow, project, u, entry, options.diagram ?? render_report_diagram)
  // Without a company header the first page stays empty: the labels start with pallet 1.
  if (!profile) doc.deletePage(1)
  draw_page_footers(doc, profile, { ...CREW_FOOTER, label: `Stowra · ${project.reference.slice(0, 70)}` })
  return doc
}
