// The autosave benchmark's page: the real store over the real desktop bridge and recovery port, on the
// scripted host the driver installed. window.__bench.run() commits one change of a project of 500 rows and
// 2,500 placed units whose history holds 60 entries, and reports how long the page took to send
// recovery_commit and the longest main-thread task meanwhile.
import '../../web/platform/zod_setup'
import { body, row } from '../../web/planner/core/fixtures'
import { plan_fingerprint, type CargoRow, type Placement, type Plan, type Project } from '../../web/planner/core'
import { createPlannerStore } from '../../web/planner/app/state/store'
import { calculationsStandIn } from '../../web/platform/standins'
import { createDesktopBridge, createNativePorts } from '../../web/platform/desktop_bridge'
import type { HostRuntime } from '../../web/platform/host_runtime'
import { pageWorkspaceCodec } from '../../web/workspace/codec'
import { append_history, type LayoutHistory } from '../../web/workspace'
import { recoveryPortOf } from '../../web/workspace/recoveryPort'

const ROWS = 500
const PER_ROW = 5
const EDGE = 20
const HISTORY_ENTRIES = 60

function fullProject(): { project: Project; plan: Plan } {
  const cargo: CargoRow[] = Array.from({ length: ROWS }, (_, i) => row(`row-${String(i).padStart(3, '0')}`, { name: `Carton ${i}`, length: EDGE, width: EDGE, height: EDGE, quantity: PER_ROW, weight: 2 }))
  const project: Project = {
    id: 'bench',
    name: 'Benchmark load',
    reference: '',
    origin: '',
    destination: '',
    updatedAt: '2026-03-01T10:00:00.000Z',
    cargo,
    equipment: body({ length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 270, payload: 30000 }),
    strategy: 'compact',
  }
  const placements: Placement[] = []
  const perLayer = 12 * 68
  for (let n = 0; n < ROWS * PER_ROW; n++) {
    const r = cargo[Math.floor(n / PER_ROW)]!
    const instance = (n % PER_ROW) + 1
    const inLayer = n % perLayer
    placements.push({ unitId: `${r.id}:${instance}`, cargoId: r.id, instance, container: 0, x: Math.floor(inLayer / 12) * EDGE, y: (inLayer % 12) * EDGE, z: Math.floor(n / perLayer) * EDGE, length: EDGE, width: EDGE, height: EDGE, step: n + 1 })
  }
  return { project, plan: { placements, unplaced: [], fingerprint: plan_fingerprint(project), duration: 0, floorFirst: true } }
}

declare global {
  interface Window {
    __STOWRA_HOST__: HostRuntime
    __bench: { ready: Promise<void>; run(round: number): Promise<{ commitToRequestMs: number; longestTaskMs: number; snapshotBytes: number }> }
  }
}

const host = window.__STOWRA_HOST__
let requestAt = 0
let requestBytes = 0
const invoke = host.invoke.bind(host)
host.invoke = (command, args) => {
  if (command === 'recovery_commit') {
    requestAt = performance.now()
    requestBytes = (args as Uint8Array).byteLength
  }
  return invoke(command, args)
}

const tasks: { start: number; duration: number }[] = []
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) tasks.push({ start: entry.startTime, duration: entry.duration })
}).observe({ type: 'longtask', buffered: false })

const { project, plan } = fullProject()

async function setUp() {
  const bridge = createDesktopBridge(host)
  const ports = await createNativePorts(bridge, { contract: '1.6.0', app: '0.22.0', platform: 'linux', arch: 'x86_64', webview: null })
  const store = createPlannerStore({
    port: recoveryPortOf(ports),
    codec: pageWorkspaceCodec,
    now: () => Date.now(),
    timers: { setTimeout: (callback, ms) => window.setTimeout(callback, ms), clearTimeout: (handle) => window.clearTimeout(handle as number) },
    randomUUID: () => crypto.randomUUID(),
    language: { current: () => 'en', load: async () => {}, set: async () => {} },
    translate: (text) => text,
    storage: null,
    confirm: () => true,
    reload: () => {},
    calculations: calculationsStandIn,
  })
  await store.start()
  let history: LayoutHistory | undefined
  let state = { project, plan }
  for (let i = 0; history === undefined || history.entries.length < HISTORY_ENTRIES; i++) {
    const next = { project: { ...project, reference: `H${i}` }, plan }
    history = append_history(history, state, next, 'Пересчитана загрузка')
    state = next
  }
  if (!(await store.add_project(state.project, { ...plan, fingerprint: plan_fingerprint(state.project) }, history))) throw new Error('the benchmark project was not stored')
  return store
}

const storeReady = setUp()
window.__bench = {
  ready: storeReady.then(() => {}),
  async run(round) {
    const store = await storeReady
    const current = store.getActiveProject()
    requestAt = 0
    const started = performance.now()
    const done = await store.commit_change({ project: { ...current, reference: `R${round}` }, plan: store.getWorkspace().plans[current.id]!, reason: 'Пересчитана загрузка' })
    const ended = performance.now()
    if (!done || requestAt === 0) throw new Error(`round ${round}: the change was not committed`)
    // Let the autosave's own check after the change run out before the next round.
    await new Promise((resolve) => setTimeout(resolve, 1500))
    const longest = Math.max(0, ...tasks.filter((t) => t.start + t.duration >= started && t.start <= ended).map((t) => t.duration))
    return { commitToRequestMs: requestAt - started, longestTaskMs: longest, snapshotBytes: requestBytes }
  },
}
