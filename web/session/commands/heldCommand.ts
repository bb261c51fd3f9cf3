// A command that only a write under way keeps from running (a rename being stored, an automatic copy, the
// copy read at start) waits for that write and then runs, so the key the user pressed is never lost and
// lands on the workspace as the write left it. One command waits at a time, and no other command runs
// before it: a settings dialog opened meanwhile would show the project the waiting one is about to replace.
// While it waits a notice says so; when it cannot run after all, or another command came behind it, a
// notice says why. The same command pressed again while it waits (by when the key was pressed, not when it
// reached the page), or while the change it made once run is still being written, is that press repeated: it
// is refused with a word, never run twice nor dropped.
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import type { PlannerState, PlannerStore } from '../store/store'
import { write_under_way } from './commandState'

export const COMMAND_WAITS = msg('Идёт сохранение. Команда «{p0}» выполнится, как только оно закончится.')
export const COMMAND_NOT_RUN_SAVE_FAILED = msg('Команда «{p0}» не выполнена: изменение не удалось сохранить.')
export const COMMAND_NOT_RUN_DIALOG = msg('Команда «{p0}» не выполнена: сначала закройте диалог.')
export const COMMAND_NOT_RUN = msg('Команда «{p0}» сейчас недоступна.')
export const COMMAND_BEHIND_WAITING = msg('Команда «{p0}» не выполнена: сначала выполнится «{p1}», когда закончится сохранение.')
export const COMMAND_PRESSED_AGAIN = msg('Команда «{p0}» уже нажата и выполнится один раз: повторное нажатие пропущено.')

/** Where a held command stands once the write is over: it runs, an open dialog keeps it back, or it is not available. */
export type HeldTurn = 'run' | 'dialog' | 'unavailable'

/**
 * A key press: when it was made (the key event's own time) and when the page got it (the page's clock). Keys
 * can reach the page long after they were pressed, so which press came first is read from when they were made.
 */
export interface Press {
  madeAt: number
  gotAt: number
}

export interface HeldCommand {
  id: string
  /** The source text of its menu label, named in the notices. */
  label: string
  turn(): HeldTurn
  run(): void
  /** The key press that asked for it; none for a menu choice. */
  press?: Press
}

/** What tells, once the write is over, that it failed: a new storage error or a new failed copy. */
type WriteOutcome = Pick<PlannerState, 'storageError'> & { reading: boolean; status: string; error: string | null }

const outcomeOf = (s: PlannerState): WriteOutcome => ({
  storageError: s.storageError,
  reading: !s.recovery.loaded,
  status: s.recovery.recoveryStatus,
  error: s.recovery.recoveryError,
})

/** The write waited for failed; a read at start that failed is the recovery notice's to tell. */
export function write_failed(before: WriteOutcome, after: WriteOutcome): boolean {
  if (before.reading) return false
  if (after.storageError !== null && after.storageError !== before.storageError) return true
  return after.status === 'error' && (before.status !== 'error' || after.error !== before.error)
}

const waiting = new WeakMap<PlannerStore, HeldCommand>()

/** The held command that ran last: its id, its press, when it ran, and whether the change it made is still being written. */
interface RunRecord {
  id: string
  press?: Press
  ranAt: number
  writing: boolean
}
const lastRun = new WeakMap<PlannerStore, RunRecord>()

/**
 * A press made while the held command still waited, however late it reached the page: it was made sooner
 * after the held press than that press waited before it ran, both spans read on their own clocks.
 */
function madeWhileWaiting(held: RunRecord, press: Press | undefined): boolean {
  if (!held.press || !press) return false
  return press.madeAt - held.press.madeAt < held.ranAt - held.press.gotAt
}

/**
 * True when a command waits, so that the one asked for now does not run before it: the same command again
 * is refused as a repeated press (also once it has run, while its change is being written, or when this
 * press was made while it waited), another is told what it waits behind.
 */
export function behind_waiting(store: PlannerStore, asked: Pick<HeldCommand, 'id' | 'label' | 'press'>): boolean {
  const held = waiting.get(store)
  if (held && held.id !== asked.id) {
    store.notify(COMMAND_BEHIND_WAITING, { p0: t(asked.label), p1: t(held.label) })
    return true
  }
  const ran = lastRun.get(store)
  if (!held && (ran?.id !== asked.id || !(ran.writing || madeWhileWaiting(ran, asked.press)))) return false
  store.notify(COMMAND_PRESSED_AGAIN, { p0: t(asked.label) })
  return true
}

/** Keeps the held command that has just run as a repeat while the write its change starts is under way. */
function repeatUntilWritten(store: PlannerStore, command: HeldCommand): void {
  const record: RunRecord = { id: command.id, ranAt: performance.now(), writing: true, ...(command.press ? { press: command.press } : {}) }
  lastRun.set(store, record)
  let unsubscribe = () => {}
  const release = () => {
    unsubscribe()
    record.writing = false
  }
  // A task later: the command's own change has begun to be stored by then, or it stored nothing.
  setTimeout(() => {
    if (!write_under_way(store.getState())) return release()
    unsubscribe = store.subscribe(() => {
      if (!write_under_way(store.getState())) release()
    })
  }, 0)
}

/** Holds `command` until no write is under way, then runs it or says why it did not run. */
export function hold_command(store: PlannerStore, command: HeldCommand): void {
  if (behind_waiting(store, command)) return
  const label = { p0: t(command.label) }
  const before = outcomeOf(store.getState())
  const releaseNotice = store.hold_notice(COMMAND_WAITS, label)
  let over = false
  let settling = false
  const stop = () => {
    over = true
    unsubscribe()
    releaseNotice()
    waiting.delete(store)
  }
  const settle = () => {
    settling = false
    if (over || write_under_way(store.getState())) return
    stop()
    if (write_failed(before, outcomeOf(store.getState()))) return store.notify(COMMAND_NOT_RUN_SAVE_FAILED, label)
    const turn = command.turn()
    if (turn === 'run') {
      command.run()
      return repeatUntilWritten(store, command)
    }
    store.notify(turn === 'dialog' ? COMMAND_NOT_RUN_DIALOG : COMMAND_NOT_RUN, label)
  }
  const unsubscribe = store.subscribe(() => {
    if (over || settling || write_under_way(store.getState())) return
    // A task later, once the write's own continuations have run: the dialog whose save it was closes then.
    settling = true
    setTimeout(settle, 0)
  })
  waiting.set(store, command)
}

/** The command waiting for a write, for tests: whether one waits. */
export const command_waiting = (store: PlannerStore): boolean => waiting.has(store)
