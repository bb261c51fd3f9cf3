// The workspace snapshot at its size limit. A project of 500 rows and 2,500 placed units is committed
// again and again (each commit keeps a full copy of the project and its plan in the layout history) until
// the snapshot would pass 50 MiB; that count is commitsUntilLimit. The snapshot just under the limit is
// then built, validated, digested and encoded as the autosave does it; snapshot50MiBMs is the median.
import { fullProject } from '../shared/full_project'
import type { Plan, Project } from '../../web/engine/core'
import {
  append_history,
  build_snapshot,
  compact_json,
  default_ai_settings,
  empty_ai_conversations,
  encode_workspace_file,
  MAX_SNAPSHOT_BYTES,
  SNAPSHOT_TOO_LARGE,
  type LayoutHistory,
} from '../../web/engine/workspace'

function snapshotOf(project: Project, plan: Plan, history: LayoutHistory | undefined) {
  const workspace = { version: 1 as const, projects: [project], activeId: project.id, catalog: [], plans: { [project.id]: plan }, ...(history ? { histories: { [project.id]: history } } : {}) }
  return { workspace, preferences: { language: 'en' as const }, settings: default_ai_settings(), conversations: empty_ai_conversations() }
}

async function sha256Hex(text: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)))
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('')
}

// Commits until the next one would take the snapshot past the limit; sizes are added entry by entry.
const { project, plan } = fullProject()
let state = { project, plan }
let history: LayoutHistory | undefined
const base = snapshotOf(project, plan, undefined)
let size = compact_json(build_snapshot(base.workspace, base.preferences, base.settings, base.conversations)).length
let commits = 0
let entriesCounted = 0
for (;;) {
  const next = { project: { ...project, reference: `R${commits + 1}` }, plan }
  const candidate = append_history(history, state, next, 'Пересчитана загрузка')
  // The histories member, and each new entry with its separating comma.
  let grown = size + (history ? 0 : `,"histories":{"${project.id}":{"entries":[],"currentId":"${candidate.currentId}"}}`.length)
  for (const entry of candidate.entries.slice(entriesCounted)) grown += compact_json(entry).length + (entriesCounted === 0 && entry === candidate.entries[0] ? 0 : 1)
  if (grown > MAX_SNAPSHOT_BYTES) break
  if (candidate.entries[candidate.entries.length - 1]!.plan === undefined) throw new Error('every entry must keep its plan')
  size = grown
  entriesCounted = candidate.entries.length
  history = candidate
  state = { project: next.project, plan: next.plan }
  commits++
}

const at = snapshotOf(state.project, state.plan, history)
const over = snapshotOf(state.project, state.plan, append_history(history, state, { project: { ...project, reference: 'over' }, plan }, 'Пересчитана загрузка'))
const overSnapshot = build_snapshot(over.workspace, over.preferences, over.settings, over.conversations)
const refused = await encode_workspace_file(overSnapshot).then(
  () => false,
  (error: Error) => error.message === SNAPSHOT_TOO_LARGE,
)
if (!refused) throw new Error('one commit more must pass the snapshot limit')

const times: number[] = []
let bytes = 0
for (let run = 0; run < 6; run++) {
  const start = performance.now()
  const snapshot = build_snapshot(at.workspace, at.preferences, at.settings, at.conversations)
  const { workspace, preferences, personalAI } = snapshot
  await sha256Hex(compact_json({ workspace, preferences, personalAI: { ...personalAI, settings: { ...personalAI.settings, apiKey: '' } } }))
  const envelope = await encode_workspace_file(snapshot)
  // The first run warms up.
  if (run > 0) times.push(performance.now() - start)
  bytes = envelope.length
}
times.sort((a, b) => a - b)
const median = times[Math.floor(times.length / 2)]!
console.log(JSON.stringify({ snapshot50MiBMs: Math.round(median), commitsUntilLimit: commits, snapshotBytes: bytes }))
