// The open and save flows on the real store and controller, over a file port whose bridge keeps files in
// memory the way the host does: every read and overwrite is checked against the digest last seen.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createHash } from 'node:crypto'
import type { PlannerDeps, PlannerStore } from '../../session/store/store'
import { open_dialog_of } from '../../session/store/dialogs'
import { filePanel, testStore } from '../../tests/support/testStore'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { sampleSnapshot } from '../../tests/workspace/fixtures'
import { pageWorkspaceCodec } from '../../engine/workspace/codec'
import { encode_workspace_file } from '../../engine/workspace/envelope'
import { content_digest } from '../../engine/workspace/contentDigest'
import { FILE_SAVED_COPY_NOT_UPDATED, OPEN_FAILED, PASSWORDS_RULE, SAVE_WAIT, WORKSPACE_SAVED } from '../../session/files/fileFlows'
import { FILE_CHANGED, type FileBridge } from '../../session/files/fileOperations'
import { workspaceFilePortOf } from '../../session/files/filePort'
import { idle, settle, until } from '../../tests/support/settle'
import { errorMessage } from '../../host/services/errorMessage'
import { CHANGE_DISK_FULL, FREE_DISK_SPACE, HISTORY_NOT_SAVED } from '../../session/store/pipeline'
import { RECOVERY_DISK_FULL, RECOVERY_SAVE_FAILED } from '../../session/recovery/recoveryProtocol'
import { translate } from '../../engine/i18n'

const sha = (text: string) => createHash('sha256').update(text).digest('hex')

/** Files by ref; dialogs answer from `picks` (a ref to open) and `saveNames` (a name to save as, null: dismissed). */
class FakeDisk {
  files = new Map<string, { name: string; text: string }>()
  picks: string[] = []
  saveNames: (string | null)[] = []
  /** The name each save dialog suggested. */
  suggested: string[] = []
  private next = 0

  put(name: string, text: string): string {
    const ref = `ref-${++this.next}`
    this.files.set(ref, { name, text })
    return ref
  }

  private descriptor(ref: string) {
    const file = this.files.get(ref)!
    return { ref, displayName: file.name, size: file.text.length, digest: sha(file.text), modifiedAt: null, kind: file.name.endsWith('.stowra') ? 'stowra' : 'json' }
  }

  bridge: FileBridge = {
    invoke: (async (command: string, input: unknown) => {
      if (command === 'file_open') {
        const ref = this.picks.shift()
        return ref ? { ok: true, value: this.descriptor(ref) } : { ok: false, cancelled: true }
      }
      if (command === 'file_read') {
        const { ref, expectedDigest } = input as { ref: string; expectedDigest?: string }
        if (expectedDigest && sha(this.files.get(ref)!.text) !== expectedDigest) return { ok: false, error: { code: 'file_changed' } }
        return { ok: true, value: { descriptor: this.descriptor(ref), encoding: 'utf-8', text: this.files.get(ref)!.text } }
      }
      if (command === 'file_save') {
        const { target, content } = input as { target: { kind: string; ref?: string; expectedDigest?: string; suggestedName?: string }; content: { text: string } }
        let ref: string
        if (target.kind === 'existing') {
          ref = target.ref!
          if (sha(this.files.get(ref)!.text) !== target.expectedDigest) return { ok: false, error: { code: 'file_changed' } }
          this.files.get(ref)!.text = content.text
        } else {
          this.suggested.push(target.suggestedName ?? '')
          const name = this.saveNames.shift()
          if (!name) return { ok: false, cancelled: true }
          ref = this.put(name, content.text)
        }
        return { ok: true, value: { descriptor: this.descriptor(ref), delivery: 'durable', replaced: target.kind === 'existing' } }
      }
      throw new Error(`unexpected ${command}`)
    }) as FileBridge['invoke'],
  }
}

function makeStore(recovery: FakeRecoveryStore, disk: FakeDisk, deps: Partial<PlannerDeps> = {}): PlannerStore {
  return testStore(recovery, { filePort: workspaceFilePortOf(disk.bridge), ...deps })
}

/** A started store with a .stowra workspace file opened from the disk. */
async function openedStore(password?: string) {
  const recovery = new FakeRecoveryStore()
  const disk = new FakeDisk()
  const text = await encode_workspace_file(sampleSnapshot(), password ? { password } : {})
  const ref = disk.put('job.stowra', text)
  const store = makeStore(recovery, disk)
  await store.start()
  disk.picks.push(ref)
  const opened = await store.recovery.open_file()
  return { store, recovery, disk, ref, opened }
}

async function rename(store: PlannerStore, name: string): Promise<void> {
  expect(await store.edit_project({ name })).toBe(true)
  await settle()
}

beforeEach(() => {
  // The sliced hashing's clock too, else a busy machine makes it yield to a faked timer nobody advances.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] })
  vi.setSystemTime(new Date('2026-03-01T10:00:00.000Z'))
})
afterEach(() => vi.useRealTimers())

describe('workspace open and save flows', () => {
  it('a saved edit reaches the file, and the recovery copy names the file and its digest', async () => {
    const { store, recovery, disk, ref, opened } = await openedStore()
    expect(opened).toEqual({ status: 'opened' })
    expect(recovery.copy?.fileName).toBe('job.stowra')
    await rename(store, 'Edited')
    expect(store.getState().recovery.dirty).toBe(true)

    store.recovery.save()
    await idle(store)
    expect(disk.files.get(ref)!.text).toContain('Edited')
    const binding = store.recovery.file_binding()
    expect(binding?.contentDigest).toBe(sha(disk.files.get(ref)!.text))
    const saved = await pageWorkspaceCodec.decode(disk.files.get(ref)!.text)
    expect(recovery.copy?.savedDigest).toBe(await content_digest(saved.snapshot))
    expect(store.getState().recovery).toMatchObject({ dirty: false, fileName: 'job.stowra' })
    expect(filePanel(store)).toBeNull()
    expect(store.getState().notice?.text).toBe(WORKSPACE_SAVED)
  })

  it('whether the workspace is a file\'s is in the state: set by an opened file, cleared by a restored snapshot', async () => {
    const fresh = makeStore(new FakeRecoveryStore(), new FakeDisk())
    await fresh.start()
    expect(fresh.getState().recovery.hasFile).toBe(false)

    const { store } = await openedStore()
    expect(store.getState().recovery.hasFile).toBe(true)
    expect(store.recovery.has_file()).toBe(true)
    await store.recovery.restore_snapshot(sampleSnapshot())
    expect(store.getState().recovery).toMatchObject({ hasFile: false, fileName: 'workspace.stowra' })
    expect(store.recovery.has_file()).toBe(false)
  })

  it('a Save pressed while the automatic copy is written says to wait and writes nothing; pressed again once it is written, it saves', async () => {
    const { store, recovery, disk, ref } = await openedStore()
    await rename(store, 'Mine')
    const before = disk.files.get(ref)!.text
    recovery.holdCommits = true
    store.set_preferences({ labels: true })
    await vi.waitFor(() => expect(store.can_edit()).toBe(false), { timeout: 10_000 })
    const request = { encrypt: false, includeKey: false, password: null, confirmation: null }
    expect(await store.recovery.submit_save(request)).toEqual({ status: 'error', code: 'save_running' })
    expect(store.getState().recovery.error).toBe(SAVE_WAIT)
    expect(disk.files.get(ref)!.text).toBe(before)
    recovery.releaseCommits()
    await idle(store)
    expect(await store.recovery.submit_save(request)).toEqual({ status: 'saved' })
    expect(disk.files.get(ref)!.text).toContain('Mine')
  })

  it('a file another program changed is left alone, and so is the recovery copy', async () => {
    const { store, recovery, disk, ref } = await openedStore()
    await rename(store, 'Mine')
    disk.files.get(ref)!.text = disk.files.get(ref)!.text.replace('}', ' }')
    const foreign = disk.files.get(ref)!.text
    const copyBefore = recovery.copy
    const outcome = await store.recovery.submit_save({ encrypt: false, includeKey: false, password: null, confirmation: null })
    expect(outcome).toEqual({ status: 'error', code: 'file_changed' })
    expect(store.getState().recovery).toMatchObject({ error: FILE_CHANGED, busy: false })
    expect(filePanel(store)).toBe('save')
    expect(disk.files.get(ref)!.text).toBe(foreign)
    expect(recovery.copy).toBe(copyBefore)
  })

  it('a written file is adopted also when the recovery commit conflicts, so the next save succeeds', async () => {
    const { store, recovery, disk, ref } = await openedStore()
    await rename(store, 'First')
    // Another window commits its own copy: every later commit of this page conflicts.
    recovery.copy = { ...recovery.copy!, revision: recovery.copy!.revision + 5 }
    const first = await store.recovery.submit_save({ encrypt: false, includeKey: false, password: null, confirmation: null })
    expect(first).toEqual({ status: 'saved' })
    expect(store.getState().notice?.text).toBe(FILE_SAVED_COPY_NOT_UPDATED)
    expect(store.recovery.file_binding()?.contentDigest).toBe(sha(disk.files.get(ref)!.text))
    expect(store.getState().recovery).toMatchObject({ recoveryState: 'conflict', recoveryStatus: 'error', fileCurrent: true, detached: false })

    const second = await store.recovery.submit_save({ encrypt: false, includeKey: false, password: null, confirmation: null })
    expect(second).toEqual({ status: 'saved' })
  })

  it('an opened .json workspace has no binding: saving asks for a new name', async () => {
    const recovery = new FakeRecoveryStore()
    const disk = new FakeDisk()
    const store = makeStore(recovery, disk)
    await store.start()
    disk.picks.push(disk.put('old.json', await encode_workspace_file(sampleSnapshot())))
    expect(await store.recovery.open_file()).toEqual({ status: 'opened' })
    store.recovery.save()
    expect(store.getState().recovery).toMatchObject({ fileName: 'old.stowra' })
    expect(filePanel(store)).toBe('save')
    disk.saveNames.push('old.stowra')
    expect(await store.recovery.submit_save({ encrypt: false, includeKey: false, password: null, confirmation: null })).toEqual({ status: 'saved' })
    expect([...disk.files.values()].map((f) => f.name)).toEqual(['old.json', 'old.stowra'])
  })

  it('a protected save is opened again only with its password', async () => {
    const { store, disk } = await openedStore()
    store.recovery.save_as()
    expect(await store.recovery.submit_save({ encrypt: true, includeKey: false, password: 'short', confirmation: 'short' })).toEqual({ status: 'error', code: 'invalid_request' })
    expect(store.getState().recovery.error).toBe(PASSWORDS_RULE)
    disk.saveNames.push('secret.stowra')
    expect(await store.recovery.submit_save({ encrypt: true, includeKey: false, password: 'correct horse', confirmation: 'correct horse' })).toEqual({ status: 'saved' })
    expect(store.getState().recovery.encrypted).toBe(true)

    const other = makeStore(new FakeRecoveryStore(), disk)
    await other.start()
    disk.picks.push([...disk.files.entries()].find(([, f]) => f.name === 'secret.stowra')![0])
    expect(await other.recovery.open_file()).toEqual({ status: 'locked' })
    expect(filePanel(other)).toBe('unlock')
    expect(await other.recovery.unlock('wrong password')).toBe(false)
    expect(await other.recovery.unlock('correct horse')).toBe(true)
    expect(other.getState().recovery).toMatchObject({ encrypted: true, fileName: 'secret.stowra', pending: null })
    expect(filePanel(other)).toBeNull()
  })

  const plain = { encrypt: false, includeKey: false, password: null, confirmation: null }
  it.each([
    { why: 'its save', answer: (store: PlannerStore) => store.recovery.submit_save(plain), dialog: 'a.stowra', outcome: { status: 'saved' }, suggested: ['a.stowra'] },
    { why: 'a dismissed save dialog', answer: (store: PlannerStore) => store.recovery.submit_save(plain), dialog: null, outcome: { status: 'cancelled' }, suggested: ['a.stowra'] },
    { why: 'closing it', answer: (store: PlannerStore) => store.recovery.close_panel(), dialog: null, outcome: { status: 'cancelled' }, suggested: [] },
  ])('saving before leaving without a binding opens the save panel first, and is answered by $why', async ({ answer, dialog, outcome, suggested }) => {
    const recovery = new FakeRecoveryStore()
    const disk = new FakeDisk()
    const store = makeStore(recovery, disk)
    await store.start()
    disk.picks.push(disk.put('a.json', await encode_workspace_file(sampleSnapshot())))
    await store.recovery.open_file()
    disk.saveNames.push(dialog)
    const leaving = store.recovery.save_for_leave()
    expect(filePanel(store)).toBe('save')
    expect(store.getState().recovery.fileName).toBe('a.stowra')
    expect(disk.suggested).toEqual([])
    await answer(store)
    expect(await leaving).toEqual(outcome)
    expect(disk.suggested).toEqual(suggested)
  })

  it.each([
    { road: 'a plain Save', ask: (store: PlannerStore) => void store.recovery.save() },
    { road: 'Save in the close question', ask: (store: PlannerStore) => void store.recovery.save_for_leave() },
  ])('after a restart the saved file has no binding: $road opens the save panel with the file name, then the dialog', async ({ ask }) => {
    const recovery = new FakeRecoveryStore()
    const disk = new FakeDisk()
    const first = makeStore(recovery, disk)
    await first.start()
    first.recovery.save_as()
    disk.saveNames.push('hamburg-4711.stowra')
    expect(await first.recovery.submit_save({ ...plain, name: 'hamburg-4711' })).toEqual({ status: 'saved' })
    disk.suggested.length = 0

    const restarted = makeStore(recovery, disk)
    await restarted.start()
    expect(restarted.recovery.file_binding()).toBeNull()
    await rename(restarted, 'Edited after restart')
    ask(restarted)
    expect(filePanel(restarted)).toBe('save')
    expect(restarted.getState().recovery.fileName).toBe('hamburg-4711.stowra')
    expect(disk.suggested).toEqual([])
    disk.saveNames.push('hamburg-4711.stowra')
    expect(await restarted.recovery.submit_save({ ...plain, name: restarted.getState().recovery.fileName })).toEqual({ status: 'saved' })
    expect(disk.suggested).toEqual(['hamburg-4711.stowra'])
    expect(restarted.getState().recovery).toMatchObject({ dirty: false, fileName: 'hamburg-4711.stowra' })
    expect(filePanel(restarted)).toBeNull()
  })

  it('after a restart a protected workspace is saved through the panel, where its protection can be chosen again', async () => {
    const password = 'correct horse'
    const recovery = new FakeRecoveryStore()
    const disk = new FakeDisk()
    const first = makeStore(recovery, disk)
    await first.start()
    first.recovery.save_as()
    disk.saveNames.push('secret.stowra')
    expect(await first.recovery.submit_save({ encrypt: true, includeKey: false, password, confirmation: password, name: 'secret' })).toEqual({ status: 'saved' })

    const restarted = makeStore(recovery, disk)
    await restarted.start()
    expect(await restarted.recovery.unlock(password)).toBe(true)
    expect(restarted.getState().recovery).toMatchObject({ encrypted: true, pending: null })
    await rename(restarted, 'Edited after restart')
    restarted.recovery.save()
    expect(filePanel(restarted)).toBe('save')
    // The panel starts from the current protection; here the user chooses a plain file instead.
    disk.saveNames.push('open.stowra')
    expect(await restarted.recovery.submit_save({ ...plain, name: 'open' })).toEqual({ status: 'saved' })
    const written = [...disk.files.values()].find((f) => f.name === 'open.stowra')!
    expect(pageWorkspaceCodec.probe(written.text).encrypted).toBe(false)
    expect(restarted.getState().recovery.encrypted).toBe(false)
  })
})

describe('a recovery store the page cannot use', () => {
  it.each([
    { why: 'it cannot be written', readStatus: 'unavailable', blockedAtStart: false, state: 'unavailable' },
    { why: 'another process holds it', readStatus: 'locked', blockedAtStart: true, state: 'held' },
  ] as const)('when $why, an opened file is worked on and saved without a copy', async ({ readStatus, blockedAtStart, state }) => {
    const recovery = new FakeRecoveryStore()
    recovery.readStatus = readStatus
    const disk = new FakeDisk()
    const ref = disk.put('job.stowra', await encode_workspace_file(sampleSnapshot()))
    const store = makeStore(recovery, disk)
    await store.start()
    expect(store.getState().recovery).toMatchObject({ recoveryBlocked: blockedAtStart, recoveryState: state, hasWork: false, detached: true })
    // Nothing is loaded yet, so there is nothing to save: a save would write an empty workspace.
    store.recovery.save()
    expect(filePanel(store)).not.toBe('save')

    disk.picks.push(ref)
    expect(await store.recovery.open_file()).toEqual({ status: 'opened' })
    expect(store.getState().recovery).toMatchObject({ recoveryBlocked: false, recoveryState: state, hasWork: true })
    await settle()
    expect(store.getState().recovery).toMatchObject({ fileCurrent: true, detached: true })
    await rename(store, 'Edited beside the store')
    expect(store.active_project().name).toBe('Edited beside the store')
    expect(store.recovery.blocks_unload()).toBe(true)
    expect(store.getState().recovery.fileCurrent).toBe(false)

    store.recovery.save()
    await idle(store)
    expect(disk.files.get(ref)!.text).toContain('Edited beside the store')
    expect(store.getState().notice?.text).toBe(FILE_SAVED_COPY_NOT_UPDATED)
    expect(store.recovery.shown_status()).toBe('error')
    expect(store.recovery.blocks_unload()).toBe(false)
    expect(store.recovery.clean()).toBe(true)
    expect(store.getState().recovery).toMatchObject({ fileCurrent: true, detached: true })
    expect(recovery.commits).toEqual([])
  })

  it('when it cannot be written, a first project is started as on a first run', async () => {
    const recovery = new FakeRecoveryStore()
    recovery.readStatus = 'unavailable'
    const store = makeStore(recovery, new FakeDisk())
    await store.start()
    expect(store.getState().experience).toMatchObject({ firstRun: true, settled: true })
    expect(await store.start_first_project({ ...sampleSnapshot().workspace.projects[0]!, name: 'Started anyway' })).toBe(true)
    expect(store.getState().recovery).toMatchObject({ bootstrap: 'existing', hasWork: true, recoveryState: 'unavailable' })
    await rename(store, 'Edited anyway')
    expect(store.getState().storageError).toBeNull()
    expect(recovery.commits).toEqual([])
  })

  it('when it is damaged, nothing is loaded and no save is asked for', async () => {
    const recovery = new FakeRecoveryStore()
    recovery.readStatus = 'corrupt'
    const disk = new FakeDisk()
    const store = makeStore(recovery, disk)
    await store.start()
    expect(store.getState().recovery).toMatchObject({ recoveryBlocked: true, hasWork: false })
    store.recovery.save()
    store.recovery.save_as()
    await idle(store)
    expect(disk.files.size).toBe(0)
    expect(filePanel(store)).toBe('manage')
  })
})

describe('a change the recovery store refuses', () => {
  it.each([
    {
      why: 'a full disk names the disk and the way on, as the recovery copy\'s',
      code: 'disk_full',
      storageError: { text: CHANGE_DISK_FULL, detail: FREE_DISK_SPACE },
      recoveryError: RECOVERY_DISK_FULL,
      english: 'Change not applied: the disk has no room left for the recovery copy. Free up disk space and make the change again.',
    },
    {
      why: 'another failure keeps the history text with the store\'s message',
      code: 'write_failed',
      storageError: { text: HISTORY_NOT_SAVED, detail: RECOVERY_SAVE_FAILED },
      recoveryError: RECOVERY_SAVE_FAILED,
      english: 'Change not applied: failed to save history. Download a JSON copy of the history and free up browser space. Could not save the recovery copy. Save your workspace to a file.',
    },
  ])('$why, and says so until a commit succeeds', async ({ code, storageError, recoveryError, english }) => {
    const { store, recovery } = await openedStore()
    recovery.commitError = code
    expect(await store.edit_project({ name: 'Does not fit' })).toBe(false)
    expect(store.getState().storageError).toEqual(storageError)
    expect(store.getState().recovery.recoveryError).toBe(recoveryError)
    // As the banner shows it: the text, a blank and the detail.
    expect(`${translate('en', storageError.text)} ${translate('en', storageError.detail)}`).toBe(english)
    expect(store.active_project().name).not.toBe('Does not fit')
    recovery.commitError = null
    await rename(store, 'Fits again')
    expect(store.getState().storageError).toBeNull()
  })
})

describe('a change whose workspace fails the snapshot check', () => {
  it('is not adopted and sends nothing; the recovery copy stays saved', async () => {
    const { store, recovery } = await openedStore()
    const sent = recovery.commits.length
    expect(await store.edit_project({ cargo: [{ ...store.active_project().cargo[0]!, quantity: 0 }] })).toBe(false)
    expect(store.getState().storageError?.text).toBe(HISTORY_NOT_SAVED)
    expect(store.active_project().cargo[0]!.quantity).not.toBe(0)
    expect(recovery.commits).toHaveLength(sent)
    expect(store.getState().recovery).toMatchObject({ recoveryStatus: 'saved', recoveryError: null, committing: false })
    await rename(store, 'Fits again')
    expect(recovery.commits).toHaveLength(sent + 1)
    expect(store.getState().storageError).toBeNull()
  })
})

describe('the unrestored recovery copy', () => {
  async function lockedStore(recovery: FakeRecoveryStore) {
    recovery.copy = { revision: 2, fileName: 'w.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z', envelope: await encode_workspace_file(sampleSnapshot(), { password: 'correct horse' }) }
    const store = makeStore(recovery, new FakeDisk())
    await store.start()
    expect(store.getState().recovery.bootstrap).toBe('unlock')
    return store
  }

  it.each([
    { why: 'the host keeps the workspace extension', answer: undefined, want: { status: 'saved', name: 'Stowra-recovery-original.stowra' } },
    { why: 'the user picks another name', answer: { name: 'kept aside.json' }, want: { status: 'saved', name: 'kept aside.json' } },
    { why: 'the user dismisses the dialog', answer: 'cancelled' as const, want: { status: 'cancelled' } },
    { why: 'the disk refuses it', answer: { error: 'disk_full' }, want: { status: 'error', code: 'disk_full' } },
  ])('is offered as a workspace file and reported as the host answers: $why', async ({ answer, want }) => {
    const recovery = new FakeRecoveryStore()
    if (answer) recovery.exportAnswers.push(answer)
    const store = await lockedStore(recovery)
    expect(await store.recovery.export_original()).toEqual(want)
    expect(recovery.exported).toEqual(['Stowra-recovery-original.stowra'])
  })
})

describe('an encrypted recovery copy waiting for its password', () => {
  const COPY_PASSWORD = 'correct horse'
  const OTHER_PASSWORD = 'another password'

  /**
   * A start on an encrypted copy, with another file on the disk: a project of its own name, in the interface
   * language `language`, encrypted with `otherPassword` unless that is null.
   */
  async function waitingStore(otherPassword: string | null = OTHER_PASSWORD, deps: Partial<PlannerDeps> = {}, language = 'en') {
    const recovery = new FakeRecoveryStore()
    const snapshot = sampleSnapshot()
    const envelope = await encode_workspace_file(snapshot, { password: COPY_PASSWORD })
    recovery.copy = { revision: 2, fileName: 'kept.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z', envelope }
    const disk = new FakeDisk()
    const otherSnapshot = sampleSnapshot()
    otherSnapshot.workspace.projects[0]!.name = 'The other file'
    otherSnapshot.preferences.language = language as typeof otherSnapshot.preferences.language
    const otherText = await encode_workspace_file(otherSnapshot, otherPassword === null ? {} : { password: otherPassword })
    const other = disk.put('other.stowra', otherText)
    const store = makeStore(recovery, disk, deps)
    await store.start()
    expect(store.getState().recovery.bootstrap).toBe('unlock')
    return { store, recovery, disk, other, otherText, snapshot, envelope, otherPassword }
  }
  type Waiting = Awaited<ReturnType<typeof waitingStore>>

  const roads = [
    { road: 'the chooser (File → Open, Ctrl+O, the notice\'s "Open another file")', open: ({ store, disk, other }: Waiting) => (disk.picks.push(other), store.open_workspace()) },
    { road: 'a file from outside or a second launch', open: ({ store, other, otherText }: Waiting) => store.recovery.open_descriptor({ ref: other, displayName: 'other.stowra', digest: sha(otherText) }) },
    { road: 'the page\'s file input', open: ({ store, otherText }: Waiting) => store.recovery.receive_file(new File([otherText], 'other.stowra'), null) },
  ]
  const leavings = [
    { leaving: 'its unlock cancelled', leave: async ({ store }: Waiting) => store.recovery.close_panel() },
    {
      leaving: 'a wrong password, then cancelled',
      leave: async ({ store }: Waiting) => {
        expect(await store.recovery.unlock('wrong password')).toBe(false)
        store.recovery.close_panel()
      },
    },
  ]
  it.each(roads.flatMap((road) => leavings.map((leaving) => ({ ...road, ...leaving }))))(
    'stays waiting after another encrypted file through $road, $leaving: nothing is edited or committed, and it opens with its password',
    async ({ open, leave }) => {
      const waiting = await waitingStore()
      const { store, recovery, snapshot, envelope } = waiting
      expect(await open(waiting)).toEqual({ status: 'locked' })
      expect(store.getState().recovery.pending?.name).toBe('other.stowra')
      await leave(waiting)

      expect(store.getState().recovery).toMatchObject({ bootstrap: 'unlock', pending: { name: 'kept.stowra', recovery: { revision: 2 } } })
      expect(filePanel(store)).toBe('unlock')
      expect(store.recovery.ready()).toBe(false)
      expect(await store.edit_project({ name: 'Edited over the copy' })).toBe(false)
      expect(await store.start_new_project()).toBe(false)
      await vi.advanceTimersByTimeAsync(2_000)
      await settle()
      expect(recovery.commits).toEqual([])
      expect(recovery.copy).toMatchObject({ revision: 2, envelope })

      expect(await store.recovery.unlock(COPY_PASSWORD)).toBe(true)
      expect(store.getState().recovery).toMatchObject({ bootstrap: 'existing', pending: null, fileName: 'kept.stowra', encrypted: true })
      expect(store.workspace().projects.map((p) => p.id)).toEqual(snapshot.workspace.projects.map((p) => p.id))
    },
  )

  const question = (store: PlannerStore) => open_dialog_of(store.getState().view, 'replace-copy')

  /** Opens the other file through a road up to the question before it replaces the copy; `answered` is whether it then opened. */
  async function openUpToQuestion(waiting: Waiting, road: (w: Waiting) => Promise<unknown>): Promise<{ answered: Promise<boolean> }> {
    const { store, otherPassword } = waiting
    let answered: Promise<boolean>
    if (otherPassword === null) {
      answered = road(waiting).then((outcome) => (outcome as { status: string }).status === 'opened')
    } else {
      expect(await road(waiting)).toEqual({ status: 'locked' })
      // A wrong password decodes nothing, so nothing is asked.
      expect(await store.recovery.unlock('wrong password')).toBe(false)
      expect(question(store)).toBeNull()
      answered = store.recovery.unlock(otherPassword)
    }
    await until(() => question(store) !== null, 'the question before the copy is replaced')
    return { answered }
  }

  const files = [
    { file: 'a plain file', password: null },
    { file: 'an encrypted file', password: OTHER_PASSWORD },
  ]
  it.each(roads.flatMap((road) => files.map((file) => ({ ...road, ...file }))))(
    'through $road, $file asks before it replaces the copy: Cancel keeps the copy waiting with nothing committed, the other answer opens the file over it',
    async ({ open, password }) => {
      const waiting = await waitingStore(password)
      const { store, recovery, envelope } = waiting

      const kept = await openUpToQuestion(waiting, open)
      expect(question(store)).toEqual({ kind: 'replace-copy', target: 'other.stowra' })
      store.leave.answer_replace_copy(false)
      expect(await kept.answered).toBe(false)
      expect(question(store)).toBeNull()
      expect(store.getState().recovery).toMatchObject({ bootstrap: 'unlock', busy: false, error: null, pending: { name: 'kept.stowra', recovery: { revision: 2 } } })
      expect(filePanel(store)).toBe('unlock')
      expect(store.recovery.ready()).toBe(false)
      await vi.advanceTimersByTimeAsync(2_000)
      await settle()
      expect(recovery.commits).toEqual([])
      expect(recovery.copy).toMatchObject({ revision: 2, envelope })

      const replaced = await openUpToQuestion(waiting, open)
      store.leave.answer_replace_copy(true)
      expect(await replaced.answered).toBe(true)
      expect(question(store)).toBeNull()
      expect(store.getState().recovery).toMatchObject({ bootstrap: 'existing', pending: null, fileName: 'other.stowra', encrypted: password !== null })
      expect(store.active_project().name).toBe('The other file')
      expect(recovery.copy).toMatchObject({ revision: 3, fileName: 'other.stowra' })
      expect(recovery.commits).toHaveLength(1)
    },
  )

  it('asks nothing for a dismissed chooser', async () => {
    const { store, recovery } = await waitingStore(null)
    expect(await store.open_workspace()).toEqual({ status: 'cancelled' })
    expect(question(store)).toBeNull()
    expect(store.getState().recovery).toMatchObject({ bootstrap: 'unlock', pending: { name: 'kept.stowra' } })
    expect(recovery.commits).toEqual([])
  })

  it('leaves an editable workspace with the message when the agreed open fails to restore', async () => {
    const language = { current: () => 'en' as const, load: async (code: string) => { if (code === 'de') throw new Error(OPEN_FAILED) }, set: async () => {} }
    const waiting = await waitingStore(null, { language }, 'de')
    const { store, recovery } = waiting
    const opening = await openUpToQuestion(waiting, ({ store: s, disk, other }) => (disk.picks.push(other), s.open_workspace()))
    store.leave.answer_replace_copy(true)
    expect(await opening.answered).toBe(false)
    expect(store.getState().recovery).toMatchObject({ bootstrap: 'existing', pending: null, error: OPEN_FAILED, recoveryBlocked: false })
    expect(filePanel(store)).toBe('manage')
    expect(store.active_project().name).not.toBe('The other file')
    // The opened file's commit, then the workspace on screen put back over it.
    expect(recovery.commits.map((c) => c.record.fileName)).toEqual(['other.stowra', 'workspace.stowra'])
    expect(store.recovery.ready()).toBe(true)
    expect(await store.edit_project({ name: 'Going on' })).toBe(true)
    await until(() => recovery.copy?.revision === 5, 'the autosave of the edit')
  })
})
