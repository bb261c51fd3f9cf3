// The cloud room's dialog kind: the account panel, with the reason a feature asked for a sign-in.
export type CloudDialog = { kind: 'cloud'; reason?: string }
