// The assistant room's dialog kind: the personal AI settings, with the key form until the assistant's
// own panel holds it.
export type AssistantDialog = { kind: 'personal-ai' }
