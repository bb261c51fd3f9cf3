// The cloud room's dialog kind: the account panel, with the reason a feature asked for a sign-in.
/** The cloud panel; `signingOut` with its question how to sign out open over it. */
export type CloudDialog = { kind: 'cloud'; reason?: string; signingOut?: boolean }
