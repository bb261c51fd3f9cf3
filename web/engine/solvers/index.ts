// The solvers: the packing solver with its grid road and general packer, centring, plan quality and pallet building.

export { solve_plan, solve_variant } from './solvePlan'
export { homogeneous_grid, grid_capacity, type GridRecord } from './homogeneousGrid'
export { pack_variant, type PackCounters, type PackResult } from './packVariant'
export { candidate_positions, roll_cradle_positions } from './candidates'
export { packing_row_order } from './rowOrder'
export { center_mass } from './centerMass'
export { plan_quality, free_floor_rectangles, type FreeFloor, type PlanIssue, type PlanIssueCode, type PlanQuality } from './planQuality'
export * from './messages'
export { build_pallets, pallet_box_copy, pallet_cargo_row, pallet_deck_body, type PalletBuildEnvironment, type PalletBuildOptions, type PalletBuildResult } from './palletBuild'
export { center_on_pallet, improve_pallet_balance } from './palletBalance'
export * from './palletTexts'
