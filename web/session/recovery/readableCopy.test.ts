// A recovery store that can be read but not written (a read-only folder): its copy is offered, opened and saved
// to a file, and nothing is ever sent to the store.
import { describe, expect, it } from 'vitest'
import { new_project } from '../../engine/core'
import { encode_workspace_file } from '../../engine/workspace/envelope'
import { row, project } from '../../tests/planner/fixtures'
import { snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import { idle } from '../../tests/support/settle'
import { place_recovery_notice } from '../../ui/recovery/recoveryNotice'

async function readOnlyStore() {
  const port = new FakeRecoveryStore()
  const envelope = await encode_workspace_file(snapshotOf(workspaceOf([project([row('a', { name: 'Kept crate' })], { name: 'Kept job' })])), {})
  port.copy = { revision: 4, fileName: 'kept.stowra', savedDigest: null, savedAt: '2026-03-01T10:00:00.000Z', envelope }
  port.readOnly = true
  const store = testStore(port)
  await store.start()
  return { store, port, envelope }
}

const noticeOf = (store: Awaited<ReturnType<typeof readOnlyStore>>['store']) => {
  const s = store.getState().recovery
  return place_recovery_notice({ ...s, pending: s.pending?.recovery ? s.pending : null }).notice
}

describe('a recovery store that can be read but not written', () => {
  it('offers its copy at start, opens it without writing anything, and then says that no copy is written', async () => {
    const { store, port } = await readOnlyStore()
    expect(store.getState().recovery).toMatchObject({ recoveryState: 'unavailable', readableCopy: true, bootstrap: 'absent' })
    expect(noticeOf(store)).toMatchObject({ state: 'readable', actions: ['openCopy', 'exportCopy'] })

    expect(await store.recovery.open_readable_copy()).toBe(true)
    expect(store.active_project().name).toBe('Kept job')
    expect(store.getState().recovery).toMatchObject({ recoveryState: 'unavailable', readableCopy: false, fileName: 'kept.stowra' })
    expect(noticeOf(store)).toMatchObject({ state: 'unavailable', actions: ['saveAs', 'retry'] })

    expect(await store.edit_identity({ name: 'Edited beside the store' })).toBe(true)
    await idle(store)
    expect(port.commits).toEqual([])
    expect(port.copy?.revision).toBe(4)
  })

  it('saves the copy to a file as it is, before or after other work was started', async () => {
    const { store, port, envelope } = await readOnlyStore()
    expect(await store.start_first_project({ ...new_project(Date.now()), cargo: [row('z')] })).toBe(true)
    expect(noticeOf(store)?.state).toBe('readable')
    expect(await store.recovery.export_original()).toMatchObject({ status: 'saved' })
    expect(port.exportedTexts).toEqual([envelope])
  })
})
