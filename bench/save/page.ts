// The save benchmark's page: the real store over the real desktop bridge, file port and recovery port, on
// the scripted host the driver installed. window.__bench.run() changes the workspace (a project of 500 rows
// and 2,500 placed units with a history long enough for a file of about 31 MB), saves it to its file, and
// reports how long the save took and the longest main-thread task from the request until it finished.
import type { HostRuntime } from '../../web/host/bridge/hostRuntime'
import { benchStore, watchLongTasks } from '../shared/bench_store'

const HISTORY_ENTRIES = 51

declare global {
  interface Window {
    __STOWRA_HOST__: HostRuntime
    __bench: { ready: Promise<void>; run(round: number): Promise<{ saveMs: number; longestTaskMs: number; fileBytes: number }> }
  }
}

const host = window.__STOWRA_HOST__
let fileBytes = 0
let revision = 0
const invoke = host.invoke.bind(host)
// file_save and recovery_commit are answered here, in the next task, as the shell answers them: the scripted
// host would decode and record every frame of tens of megabytes on the page's main thread, a cost the real
// bridge does not have.
host.invoke = (command, args) => {
  if (command === 'recovery_commit') {
    revision += 1
    return new Promise((resolve) => setTimeout(() => resolve({ ok: true, value: { revision } }), 0))
  }
  if (command !== 'file_save') return invoke(command, args)
  fileBytes = (args as Uint8Array).byteLength
  const descriptor = { ref: 'bench-file', displayName: 'bench.stowra', size: fileBytes, digest: `d${Date.now()}`, modifiedAt: null, kind: 'stowra' }
  return new Promise((resolve) => setTimeout(() => resolve({ ok: true, value: { descriptor, delivery: 'durable', replaced: true } }), 0))
}

const longest = watchLongTasks()

const storeReady = benchStore(host, HISTORY_ENTRIES)
const settle = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))
window.__bench = {
  ready: storeReady.then(() => {}),
  async run(round) {
    const store = await storeReady
    const current = store.active_project()
    if (!(await store.commit_change({ project: { ...current, reference: `R${round}` }, plan: store.workspace().plans[current.id]!, reason: 'Пересчитана загрузка' }))) {
      throw new Error(`round ${round}: the change was not committed`)
    }
    // Let the change's own commit and the autosave's check run out before the save is measured.
    await settle(1500)
    while (store.getState().recovery.committing || store.getState().recovery.busy) await settle(100)
    fileBytes = 0
    // The save starts in a task of the page's own: work run inside the driver's evaluate call is not
    // reported as a long task, which would hide the save's main-thread work.
    const { started, done } = await new Promise<{ started: number; done: ReturnType<typeof store.recovery.submit_save> }>((resolve) =>
      setTimeout(() => {
        const at = performance.now()
        resolve({ started: at, done: store.recovery.submit_save({ encrypt: false, includeKey: false, password: null, confirmation: null, name: 'bench.stowra' }) })
      }, 0),
    )
    const outcome = await done
    const ended = performance.now()
    if (outcome.status !== 'saved' || fileBytes === 0) throw new Error(`round ${round}: the save did not finish (${JSON.stringify(outcome)})`)
    // Tasks still running when the save resolved belong to it too.
    await settle(200)
    return { saveMs: ended - started, longestTaskMs: longest(started, ended), fileBytes }
  },
}
