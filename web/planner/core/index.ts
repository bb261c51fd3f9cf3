// The planner core: records, catalogue, checks and geometry shared by the page and every worker.
// Failures are thrown as PlannerError carrying a source-language (Russian) message with its parameters filled in.

export * from './limits'
export * from './model'
export * from './records'
export * from './catalogue'
export * from './rfc3339'
export * from './messages'
export * from './textRules'
export * from './recordSchemas'
export * from './axleModel'
export * from './balanceProfile'
export * from './securingRecord'
export * from './identifiers'
export * from './units'
