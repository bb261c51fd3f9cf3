// The history room's dialog kind: the active project's version history.
export type HistoryDialog = { kind: 'history' }
