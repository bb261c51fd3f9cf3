// Workspace files for the browser cases, made when a suite loads rather than committed: a project of as many
// rows as a case needs, its plan and layout history, the snapshot around them filled up to a size, and its plain
// (unencrypted) file envelope, as the page reads it from a recovery copy or a cloud document. A workspace of
// tens of megabytes is made in the page itself (filledCopyScript), where it is read, rather than sent to the
// browser as the text of an init script, which took minutes.

const NOTE = 'Keep dry, lift at the marked points only, and strap to the wall after loading. '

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
    note: NOTE.repeat(Math.ceil(noteChars / NOTE.length)).slice(0, noteChars),
  }))
  const equipment = { preset: 'custom', name: 'Body', length: 1200, width: 240, height: 260, doorWidth: 240, doorHeight: 260, payload: 24000, count: 1, gap: 0 }
  return { id, name, reference: '', origin: '', destination: '', updatedAt: '2026-03-01T10:00:00.000Z', cargo, equipment, strategy: 'compact' }
}

// The page's canonical JSON: members sorted by key, absent ones dropped.
function canonical(value) {
  if (Array.isArray(value)) return value.map(canonical)
  if (value === null || typeof value !== 'object') return value
  return Object.fromEntries(
    Object.keys(value)
      .sort()
      .filter((key) => value[key] !== undefined)
      .map((key) => [key, canonical(value[key])]),
  )
}

/** A plan that leaves every unit of the project to be placed by hand, with the fingerprint the page computes for it. */
export function unplacedPlan(project) {
  const unplaced = project.cargo.map((row) => ({ cargoId: row.id, instance: 1, reason: 'Ещё не размещён вручную' }))
  const fingerprint = JSON.stringify(canonical([project.cargo, project.equipment, project.strategy]))
  return { placements: [], unplaced, fingerprint, duration: 0, floorFirst: true }
}

/** A layout history of `count` versions of the project with its plan, as renames leave it. */
export function historyOf(project, count) {
  const plan = unplacedPlan(project)
  const entries = Array.from({ length: count }, (_, i) => ({
    id: `${project.id}-v${i + 1}`,
    number: i + 1,
    createdAt: '2026-03-01T10:00:00.000Z',
    reason: i === 0 ? 'Состояние до изменений' : 'Изменены условия размещения',
    project: { ...project, name: `${project.name} ${i + 1}` },
    plan,
  }))
  return { entries, currentId: entries[count - 1].id }
}

const UTF8 = new TextEncoder()
const bytesOf = (value) => UTF8.encode(JSON.stringify(value)).length

/**
 * The snapshot of `projects` (the first active, each with its plan) whose last project holds versions until
 * the snapshot's text is just under `bytes`, at most `entryBytes` of it short.
 */
export function filledSnapshot(projects, bytes) {
  const filler = projects[projects.length - 1]
  const plans = Object.fromEntries(projects.map((project) => [project.id, unplacedPlan(project)]))
  const sized = (count) => ({ ...snapshotOf(projects, plans), workspace: { ...snapshotOf(projects, plans).workspace, histories: { [filler.id]: historyOf(filler, count) } } })
  const one = bytesOf(sized(1))
  const entryBytes = bytesOf(sized(2)) - one
  return sized(1 + Math.floor((bytes - one) / entryBytes))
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

/**
 * The init script (for context.addInitScript, after the scripted host's) that makes, in the page, the
 * filledSnapshot of the boxesJob of each of `jobs` to `bytes`, and scripts it as the recovery store's one
 * copy: the very copy storedCopy(filledSnapshot(jobs.map(boxesJob), bytes)) is here, made where it is read.
 */
export function filledCopyScript(jobs, bytes) {
  const helpers = [boxesJob, canonical, unplacedPlan, historyOf, filledSnapshot, snapshotOf, storedCopy].map(String).join('\n')
  return {
    content: `(() => {
const NOTE = ${JSON.stringify(NOTE)}
const UTF8 = new TextEncoder()
const bytesOf = ${bytesOf}
const envelopeOf = ${envelopeOf}
${helpers}
window.__STOWRA_HOST__.script('recovery_read', storedCopy(filledSnapshot(${JSON.stringify(jobs)}.map(boxesJob), ${JSON.stringify(bytes)})))
})()`,
  }
}
