// The two ways of signing out: forgetting the saved sign-in on this computer
// (no network, the server is not told) or ending the sign-in on the server.
import { useState } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Notice } from '../../kit/Notice'
import { usePlannerStore } from '../../kit/usePlanner'

const FORGET_FAILED = msg('Не удалось удалить сохранённый вход. Попробуйте ещё раз.')
const SIGN_OUT_FAILED = msg('Не удалось выйти. Проверьте подключение и попробуйте ещё раз.')

export function SignOutDialog({ forgetDevice, onDone, onCancel }: { forgetDevice: () => Promise<unknown>; onDone(): void; onCancel(): void }) {
  const store = usePlannerStore()
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const act = async (work: () => Promise<unknown>, failure: string) => {
    setBusy(true)
    setError('')
    try {
      await work()
      onDone()
    } catch {
      setError(failure)
    } finally {
      setBusy(false)
    }
  }
  return (
    <Dialog title={t(msg('Выйти из облака?'))} alert busy={busy} onClose={onCancel} className="cloud-signout">
      <p>{t(msg('Это два разных действия. Ни одно из них не удаляет ваши локальные проекты и файлы.'))}</p>
      <div className="cloud-signout__choice">
        <Button disabled={busy} onClick={() => void act(forgetDevice, FORGET_FAILED)}>
          {t(msg('Забыть вход здесь'))}
        </Button>
        <p>{t(msg('Удаляет сохранённый вход из этого приложения. Сервер об этом не узнаёт, поэтому вход на сервере действует, пока не истечёт. Сеть не нужна.'))}</p>
      </div>
      <div className="cloud-signout__choice">
        <Button variant="danger" disabled={busy} onClick={() => void act(store.cloud.sign_out_cloud, SIGN_OUT_FAILED)}>
          {t(msg('Выйти на сервере'))}
        </Button>
        <p>{t(msg('Завершает вход на сервере. По правилам сервиса это может завершить и другие ваши входы, включая браузер и другие компьютеры. Нужна сеть.'))}</p>
      </div>
      {error ? (
        <Notice tone="error" role="alert">
          {t(error)}
        </Notice>
      ) : null}
      <Button variant="quiet" disabled={busy} onClick={onCancel}>
        {t(msg('Отмена'))}
      </Button>
    </Dialog>
  )
}
