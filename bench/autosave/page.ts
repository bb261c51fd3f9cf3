// The autosave benchmark's page: the real store over the real desktop bridge and recovery port, on the
// scripted host the driver installed. window.__bench.run() commits one change of a project of 500 rows and
// 2,500 placed units whose history holds 60 entries, and reports how long the page took to send
// recovery_commit and the longest main-thread task from the change until the autosave's check after it has run.
// Then it renames the project of a fresh 7.7 MB workspace (400 rows with long notes) and reports how long the
// rename took until it was committed and the longest task until the autosave's check after it has run.
import type { HostRuntime } from '../../web/host/bridge/hostRuntime'
import { benchStore, startedStore, watchLongTasks } from '../shared/bench_store'
import { longNotesProject } from '../shared/long_notes_project'

const HISTORY_ENTRIES = 60

declare global {
  interface Window {
    __STOWRA_HOST__: HostRuntime
    __bench: {
      ready: Promise<void>
      run(round: number): Promise<{
        commitToRequestMs: number
        longestTaskMs: number
        untilRequestTaskMs: number
        afterRequestTaskMs: number
        snapshotBytes: number
        longNotes7MBCommitMs: number
        longNotes7MBLongestTaskMs: number
        longNotesBytes: number
      }>
    }
  }
}

const host = window.__STOWRA_HOST__
let requestAt = 0
let requestBytes = 0
let revision = 0
const invoke = host.invoke.bind(host)
// recovery_commit is answered here, in the next task, as the shell answers it: the scripted host would
// decode and record every 36 MB frame on the page's main thread, a cost the real bridge does not have.
host.invoke = (command, args) => {
  if (command !== 'recovery_commit') return invoke(command, args)
  requestAt = performance.now()
  requestBytes = (args as Uint8Array).byteLength
  revision += 1
  const reply = { ok: true, value: { revision } }
  return new Promise((resolve) => setTimeout(() => resolve(reply), 0))
}

const longest = watchLongTasks()

const storeReady = benchStore(host, HISTORY_ENTRIES)

type Store = Awaited<ReturnType<typeof startedStore>>
const settled = async (store: Store) => {
  while (store.getState().recovery.committing || store.getState().recovery.busy) await new Promise((resolve) => setTimeout(resolve, 100))
}

/** Renames the project of a fresh 7.7 MB workspace: each round starts from the same size, not from the last round's history. */
async function renameLongNotes(round: number) {
  const store = await startedStore(host)
  const { project, plan } = longNotesProject()
  if (!(await store.add_project(project, plan))) throw new Error('the long-notes project was not stored')
  await settled(store)
  const bytes = requestBytes
  await new Promise((resolve) => setTimeout(resolve, 500))
  const { started, done } = await new Promise<{ started: number; done: Promise<boolean> }>((resolve) =>
    setTimeout(() => resolve({ started: performance.now(), done: store.edit_identity({ name: `Renamed ${round}` }) }), 0),
  )
  if (!(await done)) throw new Error(`round ${round}: the rename was not committed`)
  const committed = performance.now()
  // As above, the autosave's check after the rename is part of its cost.
  await new Promise((resolve) => setTimeout(resolve, 1500))
  await settled(store)
  return { longNotes7MBCommitMs: committed - started, longNotes7MBLongestTaskMs: longest(started, performance.now()), longNotesBytes: bytes }
}
window.__bench = {
  ready: storeReady.then(() => {}),
  async run(round) {
    const store = await storeReady
    // A busy machine can leave the last round's autosave running; a change then would be refused.
    while (store.getState().recovery.committing || store.getState().recovery.busy) await new Promise((resolve) => setTimeout(resolve, 100))
    const current = store.active_project()
    requestAt = 0
    // The change starts in a task of the page's own: work run inside the driver's evaluate call is not
    // reported as a long task, which would hide the commit's main-thread work.
    const { started, done } = await new Promise<{ started: number; done: Promise<boolean> }>((resolve) =>
      setTimeout(() => {
        const at = performance.now()
        resolve({ started: at, done: store.commit_change({ project: { ...current, reference: `R${round}` }, plan: store.workspace().plans[current.id]!, reason: 'Пересчитана загрузка' }) })
      }, 0),
    )
    if (!(await done) || requestAt === 0) throw new Error(`round ${round}: the change was not committed`)
    // The autosave's own check after the accepted change is part of its cost: wait for it to run out.
    await new Promise((resolve) => setTimeout(resolve, 1500))
    const ended = performance.now()
    const figures = {
      commitToRequestMs: requestAt - started,
      longestTaskMs: longest(started, ended),
      // The same split in two: up to the request, and from then on (the reply and the autosave's check).
      untilRequestTaskMs: longest(started, requestAt),
      afterRequestTaskMs: longest(requestAt + 1, ended),
      snapshotBytes: requestBytes,
    }
    return { ...figures, ...(await renameLongNotes(round)) }
  },
}
