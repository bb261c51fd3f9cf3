// What the store benchmarks' pages share: the long tasks Chromium reports, and the real store over the real
// desktop bridge, file port and recovery port, holding the full project with a history of a given length.
import '../../web/engine/core/zodSetup'
import { fullProject } from './full_project'
import { plan_fingerprint } from '../../web/engine/core'
import { testStore } from '../../web/tests/support/testStore'
import { createDesktopBridge, createNativePorts } from '../../web/host/bridge/desktopBridge'
import type { HostRuntime } from '../../web/host/bridge/hostRuntime'
import { recoveryPortOf } from '../../web/session/recovery/recoveryPortOf'
import { workspaceFilePortOf } from '../../web/session/files/filePort'
import { append_history, type LayoutHistory } from '../../web/engine/workspace'

// The longest task that overlaps [from, to], from the moment this is called on.
export function watchLongTasks(): (from: number, to: number) => number {
  const tasks: { start: number; duration: number }[] = []
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) tasks.push({ start: entry.startTime, duration: entry.duration })
  }).observe({ type: 'longtask', buffered: false })
  return (from, to) => Math.max(0, ...tasks.filter((t) => t.start + t.duration >= from && t.start <= to).map((t) => t.duration))
}

/** The real store over the real desktop bridge and its ports, started on the host. */
export async function startedStore(host: HostRuntime) {
  const bridge = createDesktopBridge(host)
  const ports = await createNativePorts(bridge, { contract: '1.6.0', app: '0.22.0', platform: 'linux', arch: 'x86_64', webview: null })
  const store = testStore(recoveryPortOf(ports), { filePort: workspaceFilePortOf(ports.bridge) })
  await store.start()
  return store
}

export async function benchStore(host: HostRuntime, historyEntries: number) {
  const { project, plan } = fullProject()
  const store = await startedStore(host)
  let history: LayoutHistory | undefined
  let state = { project, plan }
  for (let i = 0; history === undefined || history.entries.length < historyEntries; i++) {
    const next = { project: { ...project, reference: `H${i}` }, plan }
    history = append_history(history, state, next, 'Пересчитана загрузка')
    state = next
  }
  if (!(await store.add_project(state.project, { ...plan, fingerprint: plan_fingerprint(state.project) }, history))) throw new Error('the benchmark project was not stored')
  return store
}
