// The planner store and its React access.
export * from './store'
export * from './calculation'
export * from './experience'
export * from './undoStack'
export * from './pruning'
export * from './initialWorkspace'
export { PlannerProvider, usePlanner, usePlannerStore, useWorkspaceController } from './usePlanner'
