// The plan links room's dialog kind: publishing a plan for one organization.
export type SharePlanDialog = { kind: 'share-plan'; organization: string }
