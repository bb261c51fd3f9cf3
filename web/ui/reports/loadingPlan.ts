// The loading plan: a technical summary of the project for planners, with an isometric picture of each
// vehicle's load, its composition and loading order with coordinates, the units not placed, the loading
// conditions and quality findings.
import { container_figures, oriented_mass_center, rowsById } from '../../engine/core/geometry'
import type { CargoRow, Plan, Project } from '../../engine/core/model'
import { clearancesOf, cylinderAxisOf, effectiveRotation, handlingLiftOf, loadingModeOf } from '../../engine/core/readings'
import { container_body, place_count, shape_label, unit_volume } from '../../engine/core/records'
import type { LanguageCode } from '../../engine/i18n'
import { plan_quality } from '../../engine/solvers/planQuality'
import type { CompanyProfile } from '../../engine/workspace/companyProfile'
import type { AppendSections } from './loadingInstructions'
import { isometric_svg } from './isometric'
import { render_report_diagram, type DiagramRenderer } from './reportDiagram'
import { create_report_document, draw_company_header, draw_page_footers, GRID, report_flow, text_bottom, type Doc } from './reportDocument'
import type { FontLoader } from './reportFonts'
import { equipment_name, local_date, printed_project } from './reportNames'
import { one_line } from './drawableText'
import { FRAME, PLAN as T } from './reportTexts'
import { report_translator, report_units, stored_text, type ReportUnits } from './reportUnits'

export const PLAN_SUFFIX = '-loading-plan.pdf'

export interface PlanOptions {
  branding?: CompanyProfile
  fontLoader?: FontLoader
  now?: Date
  append?: AppendSections
  diagram?: DiagramRenderer
}

function sizeText(u: ReportUnits, row: CargoRow): string {
  if (row.shape === 'cylinder') return `Ø${u.num(row.length, 'length', 1)} × ${u.num(row.height, 'length', 1)}`
  return [row.length, row.width, row.height].map((v) => u.num(v, 'length', 1)).join(' × ')
}

function weightOf(u: ReportUnits, weight: number | null): string {
  return weight === null ? u.text(FRAME.weightUnknown) : u.text(FRAME.kgSuffix, { p0: u.num(weight, 'mass') })
}

function handlingNotes(u: ReportUnits, row: CargoRow, pinned: boolean, axis: string): string[] {
  const notes = [u.text(effectiveRotation(row) === 'horizontal' ? T.horizontal : T.allRotations)]
  if (!row.stackable) notes.push(u.text(T.noTop))
  if (row.floorOnly) notes.push(u.text(T.floorOnly))
  if (row.shape === 'cylinder') notes.push(u.text(T.cylinder, { p0: u.text(shape_label(row)), p1: axis.toUpperCase() }))
  if (row.maxTopLoad !== undefined && row.maxTopLoad !== null) notes.push(u.text(T.topLoad, { p0: u.num(row.maxTopLoad, 'mass') }))
  if (row.unloadOrder !== undefined && row.unloadOrder > 0) notes.push(u.text(T.unloading, { p0: row.unloadOrder }))
  if (pinned) notes.push(u.text(T.secured))
  return notes
}

export async function build_loading_plan(source: Project, plan: Plan, language: LanguageCode, options: PlanOptions = {}): Promise<Doc> {
  const project = printed_project(source)
  await report_translator(language)
  const u = report_units(project, language)
  const profile = options.branding
  const doc = await create_report_document(project, language, profile ? JSON.stringify(profile) : '', options.fontLoader)
  doc.setLineHeightFactor(1.2)
  doc.setProperties({ title: `${u.text(T.eyebrow)} · ${project.name}`, creator: 'Stowra' })
  const bottom = text_bottom(profile)
  const firstY = profile ? draw_company_header(doc, profile, 20, bottom) : GRID.top
  const flow = report_flow(doc, { bottom, firstY, lineFactor: 1.2, gap: 3, size: 10, color: '#243e31' })
  const rows = rowsById(project.cargo)
  const rowNumber = new Map(project.cargo.map((row, i) => [row.id, i + 1]))
  const pinned = new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
  const count = project.equipment.count
  const bodies = Array.from({ length: count }, (_, i) => container_body(project, i))

  flow.paragraph(u.text(T.eyebrow), { size: 10, bold: true, color: '#698072', gap: 1 })
  flow.paragraph(project.name, { size: 22, bold: true, gap: 2 })
  flow.paragraph(`${project.reference.trim() || u.text(FRAME.noNumber)} · ${local_date(options.now ?? new Date(), language)}`)
  if (project.origin.trim() !== '' || project.destination.trim() !== '') flow.paragraph(`${project.origin.trim() || '—'} → ${project.destination.trim() || '—'}`)
  const vehicles = project.containers
    ? bodies.map((b, i) => `№${i + 1} ${equipment_name(b, language)}`).join(' / ')
    : `${count} × ${equipment_name(project.equipment, language)}`
  const allUnits = place_count(project.cargo)
  const volume = plan.placements.reduce((v, p) => v + unit_volume(rows.get(p.cargoId) ?? { shape: 'box', length: 0, width: 0, height: 0 }), 0)
  flow.paragraph(u.text(T.summary, { p0: vehicles, p1: plan.placements.length, p2: allUnits, p3: u.num(volume, 'volume', 3, true) }), { size: 11, bold: true })
  flow.paragraph(u.text(T.disclaimer), { size: 8, color: '#68766b' })

  for (let index = 0; index < count; index++) {
    const body = bodies[index]!
    const placements = plan.placements.filter((p) => p.container === index).sort((a, b) => a.step - b.step)
    const figures = container_figures(project, placements, index)
    if (index > 0) flow.page()
    flow.paragraph(u.text(T.vehicle, { p0: index + 1, p1: equipment_name(body, language) }), { size: 15, bold: true, gap: 2 })
    const mass = figures.unknown === 0 ? u.text(FRAME.kgSuffix, { p0: u.num(figures.mass, 'mass') }) : u.text(T.totalUnknown)
    flow.paragraph(u.text(T.vehicleFigures, { p0: placements.length, p1: u.num(figures.volume, 'volume', 3, true), p2: u.plain(figures.fill, 1, true), p3: mass }))
    if (figures.center) {
      const c = figures.center
      flow.paragraph(u.text(T.centre, { p0: u.coordinate(c.x, 1, true), p1: u.coordinate(c.y, 1, true), p2: u.coordinate(c.z, 1, true) }), { size: 9 })
    }
    flow.ensure(62)
    const picture = await (options.diagram ?? render_report_diagram)(isometric_svg(body, placements, rows, u.text(FRAME.doors)))
    const y = flow.getY()
    doc.addImage(picture, 'JPEG', GRID.left, y, GRID.width, 55)
    flow.setY(y + 62)
    flow.paragraph(u.text(T.composition), { size: 12, bold: true, gap: 2 })
    for (const row of project.cargo) {
      const n = placements.filter((p) => p.cargoId === row.id).length
      if (n === 0) continue
      const weight = row.weight === null ? u.text(FRAME.weightUnknown) : u.text(T.perPiece, { p0: u.num(row.weight, 'mass') })
      flow.paragraph(u.text(T.compositionRow, { p0: rowNumber.get(row.id) ?? 0, p1: row.name, p2: n, p3: sizeText(u, row), p4: weight }), { size: 9, gap: 1.5 })
    }
    flow.page()
    flow.paragraph(u.text(T.order, { p0: index + 1 }), { size: 16, bold: true, gap: 2 })
    flow.paragraph(u.text(T.orderNote), { size: 9 })
    for (const p of placements) {
      const row = rows.get(p.cargoId)!
      const notes = handlingNotes(u, row, pinned.has(p.unitId), cylinderAxisOf(p))
      const title = u.text(T.step, { p0: p.step, p1: rowNumber.get(row.id) ?? 0, p2: row.name, p3: p.instance, p4: weightOf(u, row.weight) })
      const line = u.text(T.position, {
        p0: u.coordinate(p.x, 1, true),
        p1: u.coordinate(p.y, 1, true),
        p2: u.coordinate(p.z, 1, true),
        p3: u.num(p.length, 'length', 1),
        p4: u.num(p.width, 'length', 1),
        p5: u.num(p.height, 'length', 1),
        p6: notes.length > 0 ? ` · ${notes.join('; ')}` : '',
        // The note joins the step's line here, so its own lines run on in it.
        p7: row.note.trim() !== '' ? ` · ${one_line(row.note.trim())}` : '',
      })
      const centre = row.massCenter ? oriented_mass_center(row, p) : null
      const centreText = centre ? u.text(T.rotatedCentre, { p0: u.coordinate(centre.x), p1: u.coordinate(centre.y), p2: u.coordinate(centre.z) }) : ''
      const height = flow.measure(title, { size: 10, bold: true, gap: 0.8 }) + flow.measure(line, { size: 8, gap: 2 }) + (centre ? flow.measure(centreText, { size: 8 }) : 0)
      flow.ensure(Math.min(Math.max(28, height), flow.bottom - GRID.top))
      flow.paragraph(title, { size: 10, bold: true, gap: 0.8 })
      flow.paragraph(line, { size: 8, color: '#596c60', gap: centre ? 0.8 : 2.5 })
      if (centre) flow.paragraph(centreText, { size: 8, color: '#596c60', gap: 2.5 })
    }
  }

  if (plan.unplaced.length > 0) {
    flow.page()
    flow.paragraph(u.text(FRAME.unplacedLocations), { size: 16, bold: true, gap: 2 })
    for (const unit of plan.unplaced) flow.paragraph(`${rows.get(unit.cargoId)?.name ?? unit.cargoId} #${unit.instance}: ${stored_text(language, unit.reason)}`, { size: 9, gap: 1.2 })
  }

  const quality = plan_quality(project, plan)
  const cl = clearancesOf(project)
  flow.page()
  flow.paragraph(u.text(FRAME.quality), { size: 16, bold: true, gap: 2 })
  flow.paragraph(u.text(T.tiers, { p0: quality.stacked, p1: quality.loadingBlocked }))
  flow.paragraph(
    u.text(FRAME.modeLine, {
      p0: u.text(loadingModeOf(project) === 'straight' ? FRAME.modeStraight : FRAME.modeGeometry),
      p1: u.num(cl.wall ?? 0, 'length', 1),
      p2: u.num(cl.ceiling ?? 0, 'length', 1),
      p3: u.num(cl.door ?? 0, 'length', 1),
      p4: u.num(handlingLiftOf(project) ?? 0, 'length', 1),
    }),
  )
  for (const assumption of quality.assumptions) flow.paragraph(stored_text(language, assumption), { size: 9, color: '#68766b' })
  for (const issue of quality.issues) flow.paragraph(stored_text(language, issue.detail), { size: 9 })

  if (options.append) await options.append(flow, project, plan, language)

  draw_page_footers(doc, profile, {
    rule: 284,
    text: 290,
    size: 8,
    color: '#7d8c80',
    ruleColor: '#e2e7df',
    label: `Stowra · ${project.reference.slice(0, 70)}`,
    pageText: (page, pages) => `${page} / ${pages}`,
  })
  return doc
}
