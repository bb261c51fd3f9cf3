// What the securing and unit codes panels list and offer, as plain data: which placed units the shown
// container holds, which cases and bindings it lists, whom a new case or code is for, and the records a
// save hands on. The panels use the stored plan, also a stale one, to find placed units.

import { binding_warnings, type BindingWarnings } from '../../engine/core/identifierWarnings'
import { IDENTIFIER_LIMITS, type ExternalIdentifierBindings, type IdentifierBinding } from '../../engine/core/identifiers'
import type { Plan, Project } from '../../engine/core/model'
import { SECURING_LIMITS, type SecuringCase, type SecuringCases } from '../../engine/core/securingRecord'
import type { PanelCapture } from '../../session/securing/securingEdits'

export interface PlacedUnit {
  unitId: string
  /** The row's name, or undefined when the row is gone. */
  rowName: string | undefined
  instance: number
  container: number
}

export function placed_units(project: Project, plan: Plan | undefined): Map<string, PlacedUnit> {
  const names = new Map(project.cargo.map((r) => [r.id, r.name]))
  return new Map((plan?.placements ?? []).map((p) => [p.unitId, { unitId: p.unitId, rowName: names.get(p.cargoId), instance: p.instance, container: p.container }]))
}

/**
 * How the panels name a unit the plan does not hold, as they name placed units: by its row's name and its
 * instance while the row is in the project; by its id only when the row is gone.
 */
export function absent_unit_name(project: Project, unitId: string): string {
  const cut = unitId.lastIndexOf(':')
  const instance = unitId.slice(cut + 1)
  if (cut <= 0 || !/^[1-9]\d*$/.test(instance)) return unitId
  const row = project.cargo.find((r) => r.id === unitId.slice(0, cut))
  return row && row.name.trim() !== '' ? `${row.name} · #${instance}` : unitId
}

export function units_in_container(units: Map<string, PlacedUnit>, container: number): PlacedUnit[] {
  return [...units.values()].filter((u) => u.container === container)
}

/** A dialog opened on one state is stale once the present state differs in key, project or workspace. */
export function is_stale(opened: PanelCapture, present: PanelCapture): boolean {
  return opened.expectedKey !== present.expectedKey || opened.projectId !== present.projectId || opened.epoch !== present.epoch
}

// ---- Securing cases. ----

/** Cases about units of the shown container, and on the first container the cases whose unit is not placed. */
export function listed_cases(record: SecuringCases | undefined, units: Map<string, PlacedUnit>, container: number): SecuringCase[] {
  return (record?.cases ?? []).filter((c) => {
    const unit = units.get(c.unitId)
    return unit ? unit.container === container : container === 0
  })
}

/** The unit a new case is for: the selected unit when the shown container holds it, else its first unit. */
export function new_case_unit(units: Map<string, PlacedUnit>, container: number, selectedUnitId: string | null): string | undefined {
  const selected = selectedUnitId === null ? undefined : units.get(selectedUnitId)
  if (selected && selected.container === container) return selected.unitId
  return units_in_container(units, container)[0]?.unitId
}

export interface PanelBlocks {
  editable: boolean
  busy: boolean
  saving: boolean
}

export function can_add_case(blocks: PanelBlocks, record: SecuringCases | undefined, units: Map<string, PlacedUnit>, container: number): boolean {
  if (!blocks.editable || blocks.busy || blocks.saving) return false
  if ((record?.cases.length ?? 0) >= SECURING_LIMITS.maxCases) return false
  return units_in_container(units, container).length > 0
}

/** The record with the case appended, or put in place of the case with its id. */
export function with_case(record: SecuringCases, draft: SecuringCase): SecuringCases {
  const present = record.cases.some((c) => c.id === draft.id)
  return { ...record, cases: present ? record.cases.map((c) => (c.id === draft.id ? draft : c)) : [...record.cases, draft] }
}

export function without_case(record: SecuringCases, caseId: string): SecuringCases {
  return { ...record, cases: record.cases.filter((c) => c.id !== caseId) }
}

// ---- Unit codes. ----

export interface ListedBinding {
  binding: IdentifierBinding
  unit: PlacedUnit | undefined
  warnings: BindingWarnings
}

/** Bindings of units in the shown container, and on every container the bindings whose unit is not placed. */
export function listed_bindings(record: ExternalIdentifierBindings | undefined, units: Map<string, PlacedUnit>, container: number): ListedBinding[] {
  const warnings = binding_warnings(record, [...units.values()])
  return (record?.bindings ?? [])
    .map((binding) => ({ binding, unit: units.get(binding.unitId), warnings: warnings.get(binding.unitId)! }))
    .filter((b) => !b.unit || b.unit.container === container)
}

/** The shown container's units without a code. */
export function uncoded_units(record: ExternalIdentifierBindings | undefined, units: Map<string, PlacedUnit>, container: number): PlacedUnit[] {
  const coded = new Set((record?.bindings ?? []).map((b) => b.unitId))
  return units_in_container(units, container).filter((u) => !coded.has(u.unitId))
}

/** The unit a new code is for: the selected unit when it has none and the shown container holds it, else the first such unit. */
export function new_code_unit(record: ExternalIdentifierBindings | undefined, units: Map<string, PlacedUnit>, container: number, selectedUnitId: string | null): string | undefined {
  const free = uncoded_units(record, units, container)
  return (free.find((u) => u.unitId === selectedUnitId) ?? free[0])?.unitId
}

export function can_assign_code(blocks: PanelBlocks & { editorOpen: boolean }, record: ExternalIdentifierBindings | undefined, units: Map<string, PlacedUnit>, container: number): boolean {
  if (!blocks.editable || blocks.busy || blocks.saving || blocks.editorOpen) return false
  if ((record?.bindings.length ?? 0) >= IDENTIFIER_LIMITS.maxBindings) return false
  return uncoded_units(record, units, container).length > 0
}

/** The record with the unit's binding appended or replaced. */
export function with_binding(record: ExternalIdentifierBindings | undefined, binding: IdentifierBinding): ExternalIdentifierBindings {
  const bindings = record?.bindings ?? []
  const present = bindings.some((b) => b.unitId === binding.unitId)
  return { version: 1, bindings: present ? bindings.map((b) => (b.unitId === binding.unitId ? binding : b)) : [...bindings, binding] }
}

export function without_binding(record: ExternalIdentifierBindings, unitId: string): ExternalIdentifierBindings {
  return { ...record, bindings: record.bindings.filter((b) => b.unitId !== unitId) }
}
