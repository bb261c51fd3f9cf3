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
import { render_report_diagram } from './reportDiagram'
import { create_report_document, CREW_FOOTER, draw_company_header, draw_page_footers, GRID, report_flow, text_bottom, type Doc, type ReportFlow } from './reportDocument'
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
/** Space between the two views set side by side, in mm. */
const VIEWS_GAP = 6
/** The least share of their full height at which the two views still share a row. */
const MIN_ROW_FIT = 0.85

const viewTitle = (u: ReportUnits, view: PalletView) => `${u.text(view === 'top' ? FRAME.topView : FRAME.sideView)} · ${view === 'top' ? 'X/Y' : 'X/Z'}`

async function diagram(flow: ReportFlow, u: ReportUnits, entry: PalletEntry, view: PalletView): Promise<void> {
  const title = viewTitle(u, view)
  const picture = await render_report_diagram(pallet_diagram_svg(entry.row.pallet, view))
  flow.ensure(flow.measure(title, DIAGRAM_TITLE) + DIAGRAM_HEIGHT + 2)
  flow.paragraph(title, DIAGRAM_TITLE)
  const y = flow.getY()
  flow.doc.addImage(picture, 'JPEG', GRID.left, y, GRID.width, DIAGRAM_HEIGHT)
  flow.setY(y + DIAGRAM_HEIGHT + 2)
}

/**
 * Both views. Most of a view's width is empty background, so the two pallet bands share one row when they
 * fit beside each other at the full height, or nearly (a low load seen from the side is wide): a pallet of
 * a few cartons then keeps its label on one page. A long pallet's views stay one above the other.
 */
async function diagrams(flow: ReportFlow, u: ReportUnits, entry: PalletEntry): Promise<void> {
  const record = entry.row.pallet
  const views = ['top', 'side'] as const
  const full = views.map((view) => (pallet_diagram_band(record, view).width / PALLET_DIAGRAM.height) * DIAGRAM_HEIGHT)
  const fit = Math.min(1, (GRID.width - VIEWS_GAP) / (full[0]! + full[1]!))
  if (fit < MIN_ROW_FIT) {
    for (const view of views) await diagram(flow, u, entry, view)
    return
  }
  const height = DIAGRAM_HEIGHT * fit
  const pictures = await Promise.all(views.map((view) => render_report_diagram(pallet_diagram_svg(record, view, 'band'))))
  const columns = views.map((view, i) => {
    const width = full[i]! * fit
    const indent = i === 0 ? 0 : full[0]! * fit + VIEWS_GAP
    return { title: viewTitle(u, view), style: { ...DIAGRAM_TITLE, indent, rightRoom: GRID.width - indent - width }, width }
  })
  const titleHeight = Math.max(...columns.map((c) => flow.measure(c.title, c.style)))
  flow.ensure(titleHeight + height + 2)
  const y = flow.getY()
  columns.forEach((c, i) => {
    flow.setY(y)
    flow.paragraph(c.title, c.style)
    flow.doc.addImage(pictures[i]!, 'JPEG', GRID.left + c.style.indent, y + titleHeight, c.width, height)
  })
  flow.setY(y + titleHeight + height + 2)
}

async function palletPages(flow: ReportFlow, project: Project, u: ReportUnits, entry: PalletEntry): Promise<void> {
  const { row } = entry
  const record = row.pallet
  const { spec } = record
  const num = (value: number | null | undefined, quantity: 'length' | 'mass' | 'area' = 'length') => u.num(value, quantity, 3)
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
    flow.paragraph(u.text(T.centre, { p0: num(c.x), p1: num(c.y), p2: num(c.z) }), line)
    flow.paragraph(u.text(T.offset, { p0: num(balance.offset.x), p1: num(balance.offset.y), p2: num(balance.target.x), p3: num(balance.target.y) }), line)
  } else {
    flow.paragraph(u.text(T.centreUnknown), line)
  }
  flow.paragraph(u.text(T.stability), small)
  flow.paragraph(row.bearingArea !== undefined ? u.text(T.bearing, { p0: num(row.bearingArea, 'area') }) : u.text(T.bearingUnknown), small)
  flow.paragraph(u.text(T.upright), small)
  flow.paragraph(u.text(T.checkDeck), small)
  await diagrams(flow, u, entry)
  flow.paragraph(u.text(T.diagramNote), { size: 8, gap: 0.8 })
  flow.paragraph(u.text(T.coordinates, { p0: num(spec.deckHeight) }), { size: 8 })
  const items = [...record.items].sort((a, b) => a.placement.step - b.placement.step)
  for (const item of items) {
    const p = item.placement
    const title = u.text(T.carton, { p0: p.step, p1: item.cargo.name, p2: item.sourceCargoId, p3: item.sourceInstance, p4: record.number })
    const weight = item.cargo.weight === null ? u.text(FRAME.weightUnknown) : u.text(FRAME.kgSuffix, { p0: num(item.cargo.weight, 'mass') })
    const line = u.text(T.cartonPosition, { p0: num(p.x), p1: num(p.y), p2: num(p.z + spec.deckHeight), p3: num(p.length), p4: num(p.width), p5: num(p.height), p6: weight })
    const notes = cartonNotes(u, item).join(' · ')
    const note = item.cargo.note.trim()
    const height = flow.measure(title, { size: 10, bold: true, gap: 0.6 }) + flow.measure(line, { size: 8, gap: 0.6 }) + flow.measure(notes, { size: 8 }) + (note ? flow.measure(note, { size: 9 }) : 0)
    // An entry is kept together, a long one for its first 24 mm.
    flow.ensure(Math.min(height, 24))
    flow.paragraph(title, { size: 10, bold: true, gap: 0.6 })
    flow.paragraph(line, { size: 8, gap: 0.6 })
    flow.paragraph(notes, { size: 8, color: '#596e53', gap: note ? 0.6 : 2.5 })
    if (note) flow.paragraph(note, { size: 9, gap: 2.5 })
  }
}

/** Appends one page (or more, for a long carton list) per pallet; nothing when the project has no pallets. */
export async function appendPalletReport(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): Promise<void> {
  if (!project.cargo.some((row) => row.pallet !== undefined)) return
  const entries = pallet_entries(project, plan)
  const u = report_units(project, language)
  for (const entry of entries) await palletPages(flow, project, u, entry)
}

export interface PalletLabelOptions {
  branding?: CompanyProfile
  fontLoader?: FontLoader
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
  for (const entry of entries) await palletPages(flow, project, u, entry)
  // Without a company header the first page stays empty: the labels start with pallet 1.
  if (!profile) doc.deletePage(1)
  draw_page_footers(doc, profile, { ...CREW_FOOTER, label: `Stowra · ${project.reference.slice(0, 70)}` })
  return doc
}
