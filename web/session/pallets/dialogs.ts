// The pallets room's dialog kinds: the pallet planner, and the details of one pallet row.
export type PalletsDialog = { kind: 'pallets' } | { kind: 'pallet-details'; rowId: string }
