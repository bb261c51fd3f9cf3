// The analysis sections both planning reports end with: axle loads, container balance, securing cases and
// external unit codes. Each is added only when the project holds its input, on a new page with its own
// running title; the figures come from the planner core, this module only prints them.
import { axle_loads, type AxleReport, type AxleRowStatus } from '../../engine/core/axleLoads'
import { BALANCE_TEXTS, SECURING_TEXTS } from '../../engine/core/analysisTexts'
import type { AxleKind } from '../../engine/core/axleModel'
import { ContainerBalanceProfileSchema } from '../../engine/core/balanceProfile'
import { container_balance, type BalanceHalf, type BalanceRowStatus } from '../../engine/core/containerBalance'
import { ExternalIdentifierBindingsSchema } from '../../engine/core/identifiers'
import type { Plan, Project, Vec3 } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import { securing_results, type SecuringResult } from '../../engine/core/securing'
import { SecuringCasesSchema, type SecuringCase } from '../../engine/core/securingRecord'
import type { Quantity } from '../../engine/core/units'
import type { LanguageCode } from '../../engine/i18n'
import type { TranslationParams } from '../../engine/i18n'
import { appendPalletReport } from './palletReport'
import type { ReportFlow } from './reportDocument'
import { equipment_name } from './reportNames'
import { ANALYSIS as T, FRAME, PLAN } from './reportTexts'
import { report_units, type ReportUnits } from './reportUnits'

const WARNING = '#886227'
const NOTE = '#68766b'
const OVER = '#986320'
const CALM = '#596e53'

/** The section writer: each line style of the sections, values with at most two decimals or "unknown". */
function writer(flow: ReportFlow, u: ReportUnits) {
  const t = (key: string, params?: TranslationParams) => u.text(key, params)
  const m = (value: number | null | undefined, quantity: Quantity) => u.measure(value, quantity, 2)
  const pct = (value: number | null | undefined) => (value === null || value === undefined || !Number.isFinite(value) ? t(FRAME.unknown) : `${u.plain(value, 2)}%`)
  const plain = (value: number | null | undefined) => (value === null || value === undefined || !Number.isFinite(value) ? t(FRAME.unknown) : u.plain(value, 2))
  const textOr = (value: string | null | undefined) => (value && value.trim() !== '' ? value.trim() : t(FRAME.unknown))
  return {
    t,
    m,
    pct,
    plain,
    textOr,
    title: (text: string) => flow.paragraph(text, { size: 19, bold: true, gap: 2 }),
    heading: (text: string, size = 12) => flow.paragraph(text, { size, bold: true, gap: 1.5 }),
    strong: (text: string, color?: string) => flow.paragraph(text, { size: 10, bold: true, gap: 1.2, ...(color ? { color } : {}) }),
    line: (text: string, color?: string) => flow.paragraph(text, { size: 9, gap: 1.5, ...(color ? { color } : {}) }),
    warning: (text: string) => flow.paragraph(text, { size: 9, color: WARNING, gap: 1.5 }),
    note: (text: string) => flow.paragraph(text, { size: 9, color: NOTE, gap: 1.5 }),
    small: (text: string) => flow.paragraph(text, { size: 8, color: NOTE, gap: 1.5 }),
    xyz: (c: Vec3 | null | undefined) => (c ? { p0: m(c.x, 'length'), p1: m(c.y, 'length'), p2: m(c.z, 'length') } : { p0: t(FRAME.unknown), p1: t(FRAME.unknown), p2: t(FRAME.unknown) }),
  }
}

type Writer = ReturnType<typeof writer>

const AXLE_KIND: Readonly<Record<AxleKind, string>> = { semitrailer: T.semitrailer, rigid: T.truck, trailer: T.trailer }
const AXLE_STATUS: Readonly<Record<AxleRowStatus, string>> = { ok: T.axleOk, near: T.axleNear, over: T.axleOver, uplift: T.axleUplift, unknown: BALANCE_TEXTS.statuses.unknown }

function vehicleLine(project: Project, index: number, language: LanguageCode, w: Writer): string {
  return w.t(PLAN.vehicle, { p0: index + 1, p1: equipment_name(container_body(project, index), language) })
}

/** Axle loads of every vehicle whose body has an axle model, in vehicle order. */
function append_axle_report(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): void {
  const u = report_units(project, language)
  const w = writer(flow, u)
  for (let index = 0; index < project.equipment.count; index++) {
    const model = container_body(project, index).axles
    if (model === undefined) continue
    const report: AxleReport = axle_loads(project, plan, index)
    flow.page(w.t(T.axleRunning, { p0: index + 1 }))
    w.title(w.t(T.axleTitle))
    w.heading(vehicleLine(project, index, language, w))
    for (const warning of report.warnings) w.warning(w.t(warning))
    if (report.reason) w.strong(w.t(report.reason), WARNING)
    w.heading(w.t(T.axleInputs))
    w.line(w.t(T.modelType, { p0: w.t(AXLE_KIND[model.kind] ?? T.trailer) }))
    w.line(w.t(T.supports, { p0: w.m(model.frontSupportX, 'length'), p1: w.m(model.rearSupportX, 'length') }))
    w.line(w.t(T.emptyVehicle, { p0: w.m(model.tareWeight, 'mass'), p1: w.m(model.tareCenterX, 'length') }))
    w.line(w.t(T.bodyLimits, { p0: w.m(model.frontLimit, 'mass'), p1: w.m(model.rearLimit, 'mass'), p2: w.m(model.grossLimit, 'mass') }))
    const tractor = model.kind === 'semitrailer' ? model.tractor : undefined
    if (tractor) {
      w.line(w.t(T.tractor, { p0: w.m(tractor.wheelbase, 'length'), p1: w.m(tractor.kingpinFromFrontAxle, 'length'), p2: w.m(tractor.frontUnladen, 'mass'), p3: w.m(tractor.rearUnladen, 'mass') }))
      w.line(w.t(T.tractorLimits, { p0: w.m(tractor.frontLimit, 'mass'), p1: w.m(tractor.rearLimit, 'mass'), p2: w.m(tractor.grossLimit, 'mass'), p3: w.m(tractor.combinationLimit, 'mass') }))
    }
    w.strong(w.t(T.axleMasses, { p0: w.m(report.cargoMass, 'mass'), p1: w.m(report.grossMass, 'mass') }))
    w.heading(w.t(T.axleTable))
    for (const row of report.rows) {
      flow.ensure(15)
      w.strong(w.t(row.label))
      const values = [w.m(row.loadKg, 'mass'), w.m(row.limitKg, 'mass'), w.m(row.reserveKg, 'mass')].join(' / ')
      w.line(`${values} · ${w.t(AXLE_STATUS[row.status])}`, row.status === 'over' || row.status === 'uplift' ? OVER : CALM)
    }
    w.note(w.t(T.axleNote))
  }
}

const BALANCE_STATUS: Readonly<Record<BalanceRowStatus, string>> = BALANCE_TEXTS.statuses

/** One half's mass: one value when its ends agree, else the range; and its share. */
function halfLine(w: Writer, half: BalanceHalf): string {
  const mass = half.maxKg - half.minKg < 0.000000001 ? w.m(half.minKg, 'mass') : `${w.m(half.minKg, 'mass')}–${w.m(half.maxKg, 'mass')}`
  const share =
    half.minPercent === null || half.maxPercent === null
      ? w.t(FRAME.unknown)
      : half.maxPercent - half.minPercent < 0.000000001
        ? w.pct(half.minPercent)
        : `${w.pct(half.minPercent)}–${w.pct(half.maxPercent)}`
  return w.t(T.massRange, { p0: mass, p1: share })
}

/** The cargo balance of every vehicle whose body has balance limits. */
function append_container_balance(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): void {
  const u = report_units(project, language)
  const w = writer(flow, u)
  for (let index = 0; index < project.equipment.count; index++) {
    const stored = container_body(project, index).containerBalance
    if (stored === undefined) continue
    const report = container_balance(project, plan, index)
    flow.page(`${w.t(BALANCE_TEXTS.title)} · ${w.t(T.vehicleNumber, { p0: index + 1 })}`)
    w.title(w.t(BALANCE_TEXTS.title))
    w.heading(vehicleLine(project, index, language, w))
    w.warning(w.t(BALANCE_TEXTS.notes.notPermission))
    w.warning(w.t(BALANCE_TEXTS.notes.cornersNotCalculated))
    w.line(w.t(BALANCE_TEXTS.notes.savedPlan))
    w.line(w.t(BALANCE_TEXTS.notes.axes))
    if (report.reason) w.strong(w.t(report.reason), WARNING)
    const parsed = ContainerBalanceProfileSchema.safeParse(stored)
    if (!parsed.success) continue
    const profile = parsed.data
    w.heading(w.t(T.selectedProfile, { p0: w.t(profile.profile === 'ctu-2014' ? T.ctuProfile : T.customProfile) }), 11)
    w.line(w.t(T.profileSource, { p0: report.reference && report.reference.trim() !== '' ? report.reference : w.t(T.noSource) }))
    if (report.sourceUrl) w.small(report.sourceUrl)
    if (profile.profile === 'ctu-2014') w.note(w.t(BALANCE_TEXTS.notes.ctuReference))
    if (report.status === 'stale' || report.status === 'invalid' || report.status === 'empty') continue

    const tare = profile.tareWeight
    w.strong(w.t(T.balanceMasses, { p0: w.m(report.cargoMass, 'mass'), p1: w.m(report.knownMass, 'mass'), p2: w.m(report.grossMass, 'mass') }))
    const tc = profile.tareCenter
    w.line(w.t(T.tare, { p0: w.m(tare, 'mass'), p1: w.m(tc.x, 'length'), p2: w.m(tc.y, 'length'), p3: w.m(tc.z, 'length') }))
    if (report.cargoCenter) {
      w.strong(w.t(PLAN.centre, { p0: u.num(report.cargoCenter.x, 'length', 2), p1: u.num(report.cargoCenter.y, 'length', 2), p2: u.num(report.cargoCenter.z, 'length', 2) }))
      const n = report.normalizedCenter
      w.line(w.t(T.normalizedCentre, { p0: w.plain(n?.x), p1: w.plain(n?.y), p2: w.plain(n?.z) }))
    }
    w.heading(w.t(T.combinedCentre), 11)
    if (report.grossCenter) w.line(w.t(T.grossCentre, w.xyz(report.grossCenter)))
    else w.warning(w.t(T.combinedUnknown))
    if (report.uniformDensityAssumed) w.note(w.t(T.uniformDensity))

    w.heading(w.t(T.halves))
    if (report.unknownMass > 0) w.warning(w.t(BALANCE_TEXTS.notes.unknownMass))
    else if (!report.cargoCenter) w.warning(w.t(BALANCE_TEXTS.notes.zeroMass))
    else {
      w.strong(w.t(T.frontHalf))
      w.line(halfLine(w, report.halves.front))
      w.strong(w.t(T.rearHalf))
      w.line(halfLine(w, report.halves.rear))
      if (report.halves.crossingMass > 0) w.warning(w.t(BALANCE_TEXTS.notes.crossing))
    }

    w.heading(w.t(T.balanceTable))
    for (const row of report.rows) {
      flow.ensure(15)
      w.strong(w.t(BALANCE_TEXTS.rows[row.key]))
      w.line(`${w.pct(row.value)} / ${w.pct(row.limit)} · ${w.t(BALANCE_STATUS[row.status])}`, row.status === 'over' ? OVER : undefined)
    }
  }
}

function unitLabel(project: Project, unitId: string): string {
  const at = unitId.lastIndexOf(':')
  const cargoId = at > 0 ? unitId.slice(0, at) : unitId
  const name = project.cargo.find((row) => row.id === cargoId)?.name
  return name !== undefined && at > 0 ? `${name} #${unitId.slice(at + 1)}` : unitId
}

function caseInputs(w: Writer, c: SecuringCase): void {
  const r = c.restraint
  w.heading(w.t(T.caseInputs))
  w.note(w.t(SECURING_TEXTS.notes.lcStf))
  w.line(w.t(T.friction, { p0: w.plain(c.friction.value), p1: w.textOr(c.friction.source) }))
  w.line(w.t(T.strap, { p0: w.m(r.lcDaN, 'force'), p1: w.m(r.stfDaN, 'force'), p2: w.plain(r.angleDegrees) }))
  w.line(w.t(T.pretension, { p0: w.m(r.measuredLeftDaN, 'force'), p1: w.m(r.measuredRightDaN, 'force') }))
  w.line(w.t(T.strapDocuments, { p0: w.textOr(r.labelReference), p1: w.textOr(r.measurementReference) }))
  w.line(w.t(T.anchors, { p0: w.plain(c.anchors.count), p1: w.m(c.anchors.capacityDaN, 'force'), p2: w.textOr(c.anchors.reference) }))
  w.line(w.t(T.operatorMinimum, { p0: w.plain(c.minimum.straps), p1: w.textOr(c.minimum.reference) }))
}

function caseFigures(flow: ReportFlow, w: Writer, result: SecuringResult): void {
  const calculated = result.status === 'reference-calculated'
  w.heading(w.t(T.caseFigures))
  w.line(w.t(T.plannedMass, { p0: w.m(result.massKg, 'mass'), p1: w.m(result.creditedPretensionDaN, 'force'), p2: w.m(result.perStrapFrictionDaN, 'force') }))
  if (result.localCenter) w.line(w.t(T.localCentre, w.xyz(result.localCenter)))
  for (const d of result.directions) {
    flow.ensure(40)
    w.strong(w.t(SECURING_TEXTS.directions[d.key]))
    w.line(w.t(T.acceleration, { p0: w.plain(d.coefficient), p1: w.plain(d.safetyFactor), p2: w.m(d.demandDaN, 'force') }))
    if (d.stable === true) w.line(w.t(T.stable))
    else if (d.stable === false) w.warning(w.t(T.tipping))
    else w.line(w.t(T.notAssessed))
    if (calculated && d.slidingStraps !== null) w.line(w.t(T.slidingOnly, { p0: d.slidingStraps }))
  }
  if (calculated && result.requiredAnchorCount !== null) w.strong(w.t(T.requiredAnchors, { p0: result.requiredAnchorCount }))
}

/** The securing cases of the project, each on its own page. */
async function append_securing_cases(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): Promise<void> {
  if (project.securing === undefined) return
  const u = report_units(project, language)
  const w = writer(flow, u)
  const parsed = SecuringCasesSchema.safeParse(project.securing)
  if (!parsed.success) {
    flow.page(w.t(SECURING_TEXTS.title))
    flow.paragraph(w.t(SECURING_TEXTS.countUndetermined), { size: 12, bold: true, color: WARNING })
    return
  }
  if (parsed.data.cases.length === 0) return
  const cases = new Map(parsed.data.cases.map((c) => [c.id, c]))
  for (const result of await securing_results(project, plan)) {
    const c = cases.get(result.caseId)
    if (!c) continue
    const name = c.name.trim()
    flow.page(name !== '' ? `${w.t(SECURING_TEXTS.title)} · ${name}` : w.t(SECURING_TEXTS.title))
    w.title(w.t(SECURING_TEXTS.title))
    if (name !== '') w.heading(name)
    flow.paragraph(w.t(SECURING_TEXTS.statuses[result.status]), { size: 11, bold: true, color: WARNING, gap: 1.5 })
    w.warning(w.t(SECURING_TEXTS.notes.slidingOnly))
    w.line(w.t(SECURING_TEXTS.notes.savedPlan))
    w.line(w.t(SECURING_TEXTS.notes.alternatives))
    w.strong(w.t(T.caseUnit, { p0: unitLabel(project, result.unitId), p1: result.container === null ? w.t(FRAME.unknown) : result.container + 1 }))
    w.line(w.t(T.vehicleIdentification, { p0: w.textOr(c.vehicleReference) }))
    if (result.sourceReference) w.line(result.sourceReference)
    if (result.sourceUrl) w.small(result.sourceUrl)
    if (result.status === 'reference-calculated' && result.referenceCount !== null) flow.paragraph(w.t(SECURING_TEXTS.count, { p0: result.referenceCount }), { size: 15, bold: true, gap: 2 })
    else flow.paragraph(w.t(SECURING_TEXTS.countUndetermined), { size: 12, bold: true, color: WARNING, gap: 1.5 })
    for (const text of new Set([...result.reasons, ...result.missing])) w.warning(w.t(text))
    caseInputs(w, c)
    if (result.status !== 'stale') caseFigures(flow, w, result)
  }
}

/** The external codes bound to units the plan placed, each with its vehicle and step. */
function append_unit_codes(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): void {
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
  flow.paragraph(u.text(T.codesNote), { size: 9, color: NOTE })
  for (const binding of bindings) {
    const p = placed.get(binding.unitId)!
    const duplicate = (seen.get(`${binding.kind}:${binding.value}`) ?? 0) > 1
    flow.ensure(30)
    flow.paragraph(`${names.get(p.cargoId) ?? p.cargoId} · #${p.instance} · ${u.text(T.vehicleStep, { p0: p.container + 1, p1: p.step })}`, { size: 10, bold: true, gap: 0.8 })
    flow.paragraph(`${binding.kind === 'sscc' ? 'SSCC' : u.text(T.barcode)}: ${binding.value}`, { size: 10, gap: duplicate ? 0.8 : 2.5 })
    if (duplicate) flow.paragraph(u.text(T.duplicate), { size: 9, color: WARNING })
  }
}

/** The pallet pages and every analysis section in their order, for the reports' `append` option. */
export async function append_analysis_sections(flow: ReportFlow, project: Project, plan: Plan | undefined, language: LanguageCode): Promise<void> {
  await appendPalletReport(flow, project, plan, language)
  append_axle_report(flow, project, plan, language)
  append_container_balance(flow, project, plan, language)
  await append_securing_cases(flow, project, plan, language)
  append_unit_codes(flow, project, plan, language)
}
