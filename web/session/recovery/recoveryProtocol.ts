// The recovery protocol: the host's recovery replies turned into records or typed errors, and a commit whose
// reply was lost made safe by one read-back. A commit is never retried, so a lost reply can never make the
// page overwrite a copy another writer made.
import type { RecoveryCommitRecord } from '../../host/contract/commandMap'
import { msg } from '../../engine/i18n/messages'
import type { Timers } from '../shared/timers'
import type { RecoveryPort } from './recoveryPort'

export const RECOVERY_CONFLICT = msg('Копия восстановления изменилась в другой вкладке. Сохраните файл и перезагрузите страницу.')
export const RECOVERY_UNCONFIRMED = msg('Соединение прервано. Результат запроса пока не подтверждён.')
export const RECOVERY_HELD = msg('Хранилищем копии восстановления пользуется другой процесс Stowra. Закройте его и прочитайте копию снова.')
export const RECOVERY_UNREADABLE = msg('Не удалось прочитать копию восстановления.')
export const RECOVERY_STORAGE_UNAVAILABLE = msg('Не удалось открыть хранилище копии восстановления.')
export const RECOVERY_SAVE_FAILED = msg('Не удалось сохранить копию восстановления. Сохраните рабочее пространство в файл.')
export const RECOVERY_DISK_FULL = msg('На диске не хватило места для копии восстановления. Освободите место на диске или сохраните рабочее пространство в файл на другом диске.')

/** How long a lost commit reply may take to be confirmed by reading the store back. */
export const RECONCILE_LIMIT_MS = 5000

export class WorkspaceRecoveryConflict extends Error {
  override name = 'WorkspaceRecoveryConflict'
  constructor() {
    super(RECOVERY_CONFLICT)
  }
}

export class WorkspaceRecoveryUnconfirmed extends Error {
  override name = 'WorkspaceRecoveryUnconfirmed'
  constructor() {
    super(RECOVERY_UNCONFIRMED)
  }
}

/** The store's disk is full: for the user to mend, so it is named, and as the recovery copy's, not a file's. */
export class WorkspaceRecoveryDiskFull extends Error {
  override name = 'WorkspaceRecoveryDiskFull'
  constructor() {
    super(RECOVERY_DISK_FULL)
  }
}

/**
 * "held": another process holds the store's lock. It is kept apart from the encrypted copy that waits for
 * its password: the user can do nothing here but close the other process.
 */
export type UnreadableStatus = 'held' | 'corrupt' | 'unavailable'
export interface HostOriginal {
  kind: 'host'
  bytes: number
}

export class WorkspaceRecoveryUnreadable extends Error {
  override name = 'WorkspaceRecoveryUnreadable'
  constructor(
    message: string,
    readonly status: UnreadableStatus,
    readonly original: HostOriginal | null,
    /** A store that cannot be written may still be read: its current copy, to be opened or saved elsewhere. */
    readonly readable: HostRecoveryRecord | null = null,
  ) {
    super(message)
  }
}

export interface HostRecoveryRecord {
  revision: number
  fileName: string
  savedDigest: string | null
  savedAt: string
  envelope: string
}

export interface HostRecovery {
  record: HostRecoveryRecord
  /** A damaged newer copy was set aside and this older valid one is what the store returned. */
  setAside: boolean
  original: HostOriginal | null
}

function recordOf(value: unknown): HostRecoveryRecord | null {
  if (!value || typeof value !== 'object') return null
  const r = value as Record<string, unknown>
  const sound =
    typeof r.revision === 'number' &&
    Number.isSafeInteger(r.revision) &&
    r.revision >= 1 &&
    typeof r.fileName === 'string' &&
    (r.savedDigest === null || typeof r.savedDigest === 'string') &&
    typeof r.savedAt === 'string' &&
    typeof r.envelope === 'string'
  return sound ? { revision: r.revision as number, fileName: r.fileName as string, savedDigest: r.savedDigest as string | null, savedAt: r.savedAt as string, envelope: r.envelope as string } : null
}

function errorCodeOf(value: unknown): string | null {
  if (!value || typeof value !== 'object') return null
  const code = (value as Record<string, unknown>).code
  return typeof code === 'string' ? code : null
}

/** The stored copy, none when the store holds nothing, or `WorkspaceRecoveryUnreadable`. */
export async function load_host_recovery(port: Pick<RecoveryPort, 'read'>): Promise<HostRecovery | null> {
  let read
  try {
    read = await port.read()
  } catch {
    throw new WorkspaceRecoveryUnreadable(RECOVERY_STORAGE_UNAVAILABLE, 'unavailable', null)
  }
  const { result, original } = read
  const hostOriginal: HostOriginal | null = original ? { kind: 'host', bytes: original.bytes } : null
  switch (result.status) {
    case 'missing':
      return null
    case 'ready': {
      const record = recordOf(result.record)
      if (!record) throw new WorkspaceRecoveryUnreadable(RECOVERY_UNREADABLE, 'corrupt', hostOriginal)
      return { record, setAside: errorCodeOf(result.error) === 'recovery_corrupt', original: hostOriginal }
    }
    case 'locked':
      throw new WorkspaceRecoveryUnreadable(RECOVERY_HELD, 'held', null)
    case 'corrupt':
      throw new WorkspaceRecoveryUnreadable(RECOVERY_UNREADABLE, 'corrupt', hostOriginal)
    default:
      throw new WorkspaceRecoveryUnreadable(RECOVERY_STORAGE_UNAVAILABLE, 'unavailable', null, recordOf(result.record))
  }
}

function sameRecord(found: HostRecoveryRecord, sent: RecoveryCommitRecord, revision: number): boolean {
  return (
    found.revision === revision &&
    found.fileName === sent.fileName &&
    found.envelope === sent.envelope &&
    found.savedDigest === sent.savedDigest &&
    found.savedAt === sent.savedAt
  )
}

/** Commits a record over `expectedRevision` and gives the new revision. */
export async function save_host_recovery(
  port: Pick<RecoveryPort, 'read' | 'commit'>,
  record: RecoveryCommitRecord,
  expectedRevision: number | null,
  timers: Timers,
): Promise<number> {
  let outcome
  try {
    outcome = await port.commit(record, expectedRevision)
  } catch {
    return reconcile(port, record, (expectedRevision ?? 0) + 1, timers)
  }
  if (outcome && outcome.ok === true && Number.isSafeInteger(outcome.value?.revision)) return outcome.value.revision
  const code = outcome && outcome.ok === false && 'error' in outcome ? outcome.error.code : null
  if (code === 'recovery_conflict') throw new WorkspaceRecoveryConflict()
  if (code === 'disk_full') throw new WorkspaceRecoveryDiskFull()
  throw new Error(RECOVERY_SAVE_FAILED)
}

// The reply was lost: the commit landed only if the store now holds exactly the record sent, one revision on.
async function reconcile(port: Pick<RecoveryPort, 'read'>, sent: RecoveryCommitRecord, revision: number, timers: Timers): Promise<number> {
  let handle: unknown
  const expired = new Promise<null>((resolve) => {
    handle = timers.setTimeout(() => resolve(null), RECONCILE_LIMIT_MS)
  })
  const readBack = port.read().then(
    (read) => (read.result.status === 'ready' ? recordOf(read.result.record) : null),
    () => null,
  )
  try {
    const found = await Promise.race([readBack, expired])
    if (found && sameRecord(found, sent, revision)) return revision
  } finally {
    timers.clearTimeout(handle)
  }
  throw new WorkspaceRecoveryUnconfirmed()
}

/** The longest file name a recovery record holds, in characters. */
const RECORD_NAME_MAX = 160
// Characters a recovery record's file name may not hold: C0 and C1 controls and the path separators.
const REFUSED_IN_RECORD_NAME = /[\u0000-\u001f\u007f-\u009f/\\]/gu

/**
 * The file name as a recovery record may hold it. A file's own name can carry what the record's rules
 * refuse (a line feed is a legal file name character); the copy gets the name with each such character
 * as a blank, cut to the record's length, so the workspace still opens and its copy is still kept.
 */
export function recovery_record_name(name: string, fallback: string): string {
  const kept = [...name.replace(REFUSED_IN_RECORD_NAME, ' ')].slice(0, RECORD_NAME_MAX).join('')
  return kept.trim() === '' ? fallback : kept
}

