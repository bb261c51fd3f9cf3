// Above the planner: the recovery notice where its state calls for one, else the banner with the last
// recovery error, and the storage error of the last failed change.
import { useMemo } from 'react'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { BANNER_ACTION, place_recovery_notice } from './recoveryNotice'
import { RecoveryNoticeView } from './RecoveryNotice'
import { Button } from '../kit/Button'
import { EARLIER_VERSIONS_TAKE_ROOM } from '../../session/store/workspaceFull'
import { KEEP_VERSIONS_IN_FILE } from '../../session/history/earlierVersionsInFile'

// The storage error's way out: the active project as a project file, kept whatever the store does.
const DOWNLOAD_COPY = msg('Скачать копию')

export function RecoveryArea({ reload, onDownloadCopy }: { reload: () => void; onDownloadCopy: () => void }) {
  const store = usePlannerStore()
  const recoveryState = usePlanner((s) => s.recovery.recoveryState)
  const recoveryBlocked = usePlanner((s) => s.recovery.recoveryBlocked)
  // Only a pending recovery copy is the notice's; a pending workspace file has its own unlock panel.
  const pending = usePlanner((s) => (s.recovery.pending?.recovery ? s.recovery.pending : null))
  const hasOriginal = usePlanner((s) => s.recovery.hasOriginal)
  const setAside = usePlanner((s) => s.recovery.setAside)
  const recoveryError = usePlanner((s) => s.recovery.recoveryError)
  const hasWork = usePlanner((s) => s.recovery.hasWork)
  const readableCopy = usePlanner((s) => s.recovery.readableCopy)
  const storageError = usePlanner((s) => s.storageError)
  const placement = useMemo(
    () => place_recovery_notice({ recoveryState, recoveryBlocked, pending, hasOriginal, setAside, recoveryError, hasWork, readableCopy }),
    [recoveryState, recoveryBlocked, pending, hasOriginal, setAside, recoveryError, hasWork, readableCopy],
  )
  return (
    <>
      {placement.notice && <RecoveryNoticeView notice={placement.notice} reload={reload} />}
      {placement.banner && (
        <div className="recovery-banner" role="alert">
          <span>{t(placement.banner)}</span>
          <Button onClick={() => store.recovery.show_panel('manage')}>
            {t(BANNER_ACTION)}
          </Button>
        </div>
      )}
      {storageError && (
        <div className="recovery-banner" role="alert">
          <span>{[t(storageError.text), storageError.detail ? t(storageError.detail) : ''].filter(Boolean).join(' ')}</span>
          {storageError.detail === EARLIER_VERSIONS_TAKE_ROOM ? (
            <Button variant="primary" onClick={() => void store.history.keep_earlier_versions_in_file()}>
              {t(KEEP_VERSIONS_IN_FILE)}
            </Button>
          ) : null}
          <Button onClick={onDownloadCopy}>{t(DOWNLOAD_COPY)}</Button>
        </div>
      )}
    </>
  )
}
