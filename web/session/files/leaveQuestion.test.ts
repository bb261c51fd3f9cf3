import { describe, expect, it } from 'vitest'
import { new_project } from '../../engine/core'
import { open_dialog_of } from '../store/dialogs'
import type { PlannerStore } from '../store/store'
import { filePanel, startedStore, testStore } from '../../tests/support/testStore'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { until } from '../../tests/support/settle'
import { errorMessage, SAVE_RUNNING } from '../../host/services/errorMessage'
import { english } from '../../tests/support/english'

const question = (store: PlannerStore) => open_dialog_of(store.getState().view, 'unsaved-changes')?.question ?? null

// A first project in no file is work the question guards.
const unsavedStore = () => startedStore(new_project(Date.now()))

describe('the unsaved-changes question', () => {
  it('answers at once and opens nothing when no work is unsaved', async () => {
    const store = testStore(new FakeRecoveryStore())
    await store.start()
    expect(await store.leave.confirm_leave('close')).toEqual({ decision: 'proceed', discarded: false, saved: false })
    expect(question(store)).toBeNull()
  })

  it('is a dialog of the register until it is answered', async () => {
    const store = await unsavedStore()
    const answer = store.leave.confirm_leave('file-association', 'received.stowra')
    expect(question(store)).toEqual({ phase: 'asking', reason: 'file-association', target: 'received.stowra' })
    store.leave.discard()
    expect(await answer).toEqual({ decision: 'proceed', discarded: true, saved: false })
    expect(question(store)).toBeNull()
  })

  it('a close replaces an open, and a later open is refused while the close is asked', async () => {
    const store = await unsavedStore()
    const open = store.leave.confirm_leave('open', 'b.stowra')
    const close = store.leave.confirm_leave('close')
    expect(await open).toEqual({ decision: 'cancel' })
    expect(await store.leave.confirm_leave('open')).toEqual({ decision: 'cancel', ignored: true })
    expect(question(store)).toEqual({ phase: 'asking', reason: 'close', target: null })
    store.leave.cancel()
    expect(await close).toEqual({ decision: 'cancel' })
  })

  it('a save whose name is not given asks again, and nothing is given up', async () => {
    const store = await unsavedStore()
    let settled = false
    void store.leave.confirm_leave('restart').then(() => (settled = true))
    const saving = store.leave.save()
    // The save panel asks for a name over the question, which waits beneath it.
    expect(filePanel(store)).toBe('save')
    expect(question(store)).toEqual({ phase: 'saving', reason: 'restart', target: null })
    store.recovery.close_panel()
    await saving
    expect(question(store)).toMatchObject({ phase: 'asking', reason: 'restart', note: 'save-cancelled' })
    expect(settled).toBe(false)
  })

  it('a Save pressed while the automatic copy is written says a save is still being written, and nothing is given up', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(new_project(Date.now()), { port: fake })
    void store.leave.confirm_leave('close')
    fake.holdCommits = true
    store.set_preferences({ labels: true })
    await until(() => store.getState().recovery.committing, 'the automatic copy being written')
    await store.leave.save()
    expect(question(store)).toMatchObject({ phase: 'asking', reason: 'close', note: 'save-failed', errorCode: SAVE_RUNNING })
    // The dialog's line names what holds: a save being written, no other program.
    expect(english(errorMessage(SAVE_RUNNING))).toBe('A save is still being written. Wait for it to finish and try again.')
    fake.releaseCommits()
  })

  it('stays open over a workspace switch, whose dialogs close', async () => {
    const store = await unsavedStore()
    void store.leave.confirm_leave('open')
    store.open_dialog({ kind: 'project-settings' })
    const other = new_project(Date.now())
    expect(await store.add_project(other)).toBe(true)
    await store.switch_project(store.active_project().id === other.id ? store.workspace().projects[0]!.id : other.id)
    expect(open_dialog_of(store.getState().view, 'project-settings')).toBeNull()
    expect(question(store)).toMatchObject({ reason: 'open' })
  })
})
