// The analysis sections both planning reports end with. Each is added only when the project holds its
// input, on a new page with its own running title. Today: the external unit codes of placed units.
import { ExternalIdentifierBindingsSchema } from '../../engine/core/identifiers'
import type { Plan, Project } from '../../engine/core/model'
import type { LanguageCode } from '../../engine/i18n'
import type { ReportFlow } from './reportDocument'
import { ANALYSIS as T } from './reportTexts'
import { report_units } from './reportUnits'

/** The external codes bound to units the plan placed, each with its vehicle and step. */
export function append_unit_codes(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): void {
  if (!plan || project.unitIdentifiers === undefined) return
  const parsed = ExternalIdentifierBindingsSchema.safeParse(project.unitIdentifiers)
  if (!parsed.success) return
  const placed = new Map(plan.placements.map((p) => [p.unitId, p]))
  const bindings = parsed.data.bindings.filter((b) => placed.has(b.unitId))
  if (bindings.length === 0) return
  const u = report_units(project, language)
  const seen = new Map<string, number>()
  for (const b of parsed.data.bindings) seen.set(`${b.kind}:${b.value}`, (seen.get(`${b.kind}:${b.value}`) ?? 0) + 1)
  const names = new Map(project.cargo.map((row) => [row.id, row.name]))
  flow.page(u.text(T.codesTitle))
  flow.paragraph(u.text(T.codesTitle), { size: 17, bold: true, gap: 2 })
  flow.paragraph(u.text(T.codesNote), { size: 9, color: '#68766b' })
  for (const binding of bindings) {
    const p = placed.get(binding.unitId)!
    const duplicate = (seen.get(`${binding.kind}:${binding.value}`) ?? 0) > 1
    flow.ensure(30)
    flow.paragraph(`${names.get(p.cargoId) ?? p.cargoId} · #${p.instance} · ${u.text(T.vehicleStep, { p0: p.container + 1, p1: p.step })}`, { size: 10, bold: true, gap: 0.8 })
    flow.paragraph(`${binding.kind === 'sscc' ? 'SSCC' : u.text(T.barcode)}: ${binding.value}`, { size: 10, gap: duplicate ? 0.8 : 2.5 })
    if (duplicate) flow.paragraph(u.text(T.duplicate), { size: 9, color: '#886227' })
  }
}

/** Every analysis section in its order, for the reports' `append` option. */
export async function append_analysis_sections(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): Promise<void> {
  append_unit_codes(flow, project, plan, language)
}
