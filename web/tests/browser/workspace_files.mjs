// Workspace files for the browser cases, made when a suite loads rather than committed: a project of as many
// rows as a case needs, the snapshot around it and its plain (unencrypted) file envelope, as the page reads it
// from a recovery copy or a cloud document. Stored fingerprints are recomputed by the page on reading, so the
// plans here carry a placeholder.

/** A project of `rows` boxes of one unit each, every row with a note of `noteChars` characters. */
export function boxesJob({ id, name, rows = 1, noteChars = 0 }) {
  const cargo = Array.from({ length: rows }, (_, i) => ({
    id: `r${i + 1}`,
    name: `Crate ${i + 1}`,
    length: 60,
    width: 40,
    height: 40,
    quantity: 1,
    weight: 12,
    shape: 'box',
    color: '#e7a35d',
    upright: true,
    stackable: true,
    floorOnly: false,
    note: String(i % 10).repeat(noteChars),
  }))
  const equipment = { preset: 'custom', name: 'Body', length: 1200, width: 240, height: 260, doorWidth: 240, doorHeight: 260, payload: 24000, count: 1, gap: 0 }
  return { id, name, reference: '', origin: '', destination: '', updatedAt: '2026-03-01T10:00:00.000Z', cargo, equipment, strategy: 'compact' }
}

/** A plan that leaves every unit of the project to be placed by hand: valid, and as long as its fingerprint. */
export function unplacedPlan(project) {
  const unplaced = project.cargo.map((row) => ({ cargoId: row.id, instance: 1, reason: 'Ещё не размещён вручную' }))
  return { placements: [], unplaced, fingerprint: '[]', duration: 0, floorFirst: true }
}

export function snapshotOf(projects, plans = {}) {
  return {
    format: 'vessora-workspace',
    schemaVersion: 1,
    workspaceId: '5f0e2c1a-7b3d-4c55-9f51-2d7d1f6a9e10',
    createdAt: '2026-03-01T10:00:00.000Z',
    updatedAt: '2026-03-01T10:00:00.000Z',
    workspace: { version: 1, projects, activeId: projects[0].id, catalog: [], plans },
    preferences: { language: 'en', plannerExperience: 'simple' },
    personalAI: { settings: { apiKey: '', modelId: '', maxOutputTokens: 2048, maxCostUsd: 0.05 }, conversations: { version: 1, conversations: {} } },
  }
}

/** The plain file envelope of a snapshot, as an object (a cloud document) or as its text. */
export const envelopeOf = (snapshot) => ({ format: 'vessora-workspace-file', schemaVersion: 1, includesSecrets: false, encryption: null, data: snapshot })

/** The recovery store's answer holding `snapshot` as its one copy. */
export function storedCopy(snapshot) {
  return {
    frame: {
      header: { status: 'ready', record: { revision: 1, fileName: 'workspace.stowra', savedDigest: null, savedAt: '2026-03-01T10:00:00.000Z' }, previous: null, original: false },
      payload: JSON.stringify(envelopeOf(snapshot)),
    },
  }
}
