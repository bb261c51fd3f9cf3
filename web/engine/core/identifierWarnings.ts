// The warnings of the unit codes panel: a code bound to more than one unit (a scan cannot choose) and a
// binding whose unit the plan no longer places (a scan cannot select it).

import type { ExternalIdentifier, ExternalIdentifierBindings } from './identifiers'

const codeKey = (code: ExternalIdentifier) => `${code.kind}\u0000${code.value}`

export interface BindingWarnings {
  /** The bound unit is not among the placements. */
  orphan: boolean
  /** The same kind and value are bound to another unit as well. */
  duplicate: boolean
}

/** The warnings of each binding, by unit id. */
export function binding_warnings(record: ExternalIdentifierBindings | undefined, placements: readonly { unitId: string }[]): Map<string, BindingWarnings> {
  const bindings = record?.bindings ?? []
  const placed = new Set(placements.map((p) => p.unitId))
  const uses = new Map<string, number>()
  for (const b of bindings) uses.set(codeKey(b), (uses.get(codeKey(b)) ?? 0) + 1)
  return new Map(bindings.map((b) => [b.unitId, { orphan: !placed.has(b.unitId), duplicate: uses.get(codeKey(b))! > 1 }]))
}

/** The other units that already carry this code, in binding order. */
export function units_with_code(record: ExternalIdentifierBindings | undefined, code: ExternalIdentifier, exceptUnitId: string): string[] {
  const key = codeKey(code)
  return (record?.bindings ?? []).filter((b) => b.unitId !== exceptUnitId && codeKey(b) === key).map((b) => b.unitId)
}
