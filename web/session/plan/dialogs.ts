// The plan card's dialog kinds: the position of one placed unit of the current plan, and the unit
// scanner of the selection tools.
export type PlanDialog = { kind: 'position'; unitId: string } | { kind: 'scan-unit' }
