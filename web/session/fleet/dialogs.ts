// The fleet room's dialog kind: the fleet selection, open while its search may run. The automatic
// calculation waits while it is open.
export type FleetDialog = { kind: 'fleet' }
