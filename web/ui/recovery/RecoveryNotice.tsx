// The recovery notice with its actions, the inline confirmation before a new session, and the password field
// of an encrypted copy. The actions behave the same wherever the notice is shown.
import { useId, useRef, useState, type FormEvent } from 'react'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import {
  ACTION_LABELS,
  START_NEW_CANCEL,
  START_NEW_CONFIRM,
  START_NEW_DETAIL,
  START_NEW_ORIGINAL_HINT,
  START_NEW_TITLE,
  type NoticeAction,
  type RecoveryNotice,
} from './recoveryNotice'
import { COPY_SAVED, originalExportNotice } from './originalExportNotice'
import './recovery.css'
import { Button } from '../kit/Button'

const PASSWORD_LABEL = msg('Пароль рабочего пространства')
const UNLOCK = msg('Разблокировать')

export function RecoveryNoticeView({ notice, reload }: { notice: RecoveryNotice; reload: () => void }) {
  const store = usePlannerStore()
  const actions = store.recovery
  const error = usePlanner((s) => s.recovery.error)
  const hasOriginal = usePlanner((s) => s.recovery.hasOriginal)
  const [confirming, setConfirming] = useState(false)
  const [password, setPassword] = useState('')
  const passwordRef = useRef<HTMLInputElement>(null)
  const titleId = useId()
  const passwordId = useId()

  async function exportOriginal(saved?: string) {
    const notice = originalExportNotice(await actions.export_original(), saved)
    if (notice) store.notify(notice.text, notice.params)
  }

  function act(action: NoticeAction) {
    switch (action) {
      case 'unlock':
        passwordRef.current?.focus()
        return
      case 'exportOriginal':
        void exportOriginal()
        return
      case 'exportCopy':
        void exportOriginal(COPY_SAVED)
        return
      case 'openCopy':
        // The copy replaces the work shown: work that is in no file is asked about first.
        void store.leave.confirm_leave('open').then((answer) => {
          if (answer.decision === 'proceed') void actions.open_readable_copy()
        })
        return
      case 'retry':
      case 'reload':
        // Reading the store again reloads the page: work that is in no file is asked about first.
        void store.leave.confirm_leave('reload').then((answer) => {
          if (answer.decision === 'proceed') reload()
        })
        return
      case 'saveAs':
        actions.save_as()
        return
      case 'openOther':
        // The guarded open: it asks about unsaved changes, then the chooser picks the file.
        void store.open_workspace()
        return
      case 'startNew':
        setConfirming(true)
        return
      case 'dismiss':
        actions.dismiss_set_aside()
        return
    }
  }

  async function unlock(event: FormEvent) {
    event.preventDefault()
    if (await actions.unlock(password)) setPassword('')
  }

  return (
    <section className={`recovery-notice tone-${notice.tone}`} role={notice.alert ? 'alert' : 'status'} aria-labelledby={titleId}>
      <h2 id={titleId} className="recovery-notice-title">
        {t(notice.title)}
      </h2>
      <p className="recovery-notice-detail">{t(notice.detail)}</p>
      {notice.state === 'locked' && (
        <form className="recovery-unlock" onSubmit={unlock}>
          <label htmlFor={passwordId}>{t(PASSWORD_LABEL)}</label>
          <input id={passwordId} ref={passwordRef} type="password" autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
          <Button type="submit">
            {t(UNLOCK)}
          </Button>
        </form>
      )}
      {error && <p className="recovery-notice-error">{t(error)}</p>}
      {confirming ? (
        <div className="recovery-confirm" role="group" aria-label={t(START_NEW_TITLE)}>
          <p className="recovery-confirm-title">{t(START_NEW_TITLE)}</p>
          <p>{t(START_NEW_DETAIL)}</p>
          {hasOriginal && <p>{t(START_NEW_ORIGINAL_HINT)}</p>}
          <div className="recovery-actions">
            <Button onClick={() => setConfirming(false)}>
              {t(START_NEW_CANCEL)}
            </Button>
            <Button
              variant="danger"
              onClick={() => {
                setConfirming(false)
                void actions.start_fresh()
              }}
            >
              {t(START_NEW_CONFIRM)}
            </Button>
          </div>
        </div>
      ) : (
        notice.actions.length > 0 && (
          <div className="recovery-actions">
            {notice.actions.map((action, index) => (
              <Button key={action} variant={index === 0 ? 'primary' : 'default'} onClick={() => act(action)}>
                {t(ACTION_LABELS[action])}
              </Button>
            ))}
          </div>
        )
      )}
    </section>
  )
}
