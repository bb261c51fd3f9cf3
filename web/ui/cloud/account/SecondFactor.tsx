// The second factor of a signed-in account: the code a sign-in or a step-up
// asks for, connecting an authenticator (its QR code and secret), and removing
// one. One operation runs at a time and is aborted when the panel closes.
import QRCode from 'qrcode'
import { useEffect, useRef, useState } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { isAbortError } from '../../../host/contract/cloudError'
import type { CloudSessionValue } from '../../../host/contract/cloudSessionValue'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { usePlannerStore } from '../../kit/usePlanner'
import { mfaOf, removable, secondFactorFailure, verifiedTotpOf, type Factor } from './factors'
import { Select } from '../../kit/Select'
import { Checkbox } from '../../kit/Checkbox'

interface Enrolment {
  id: string
  uri: string
  secret: string
  qr: string | null
}

const CODE_LENGTH = 6
const DEFAULT_NAME = 'My authenticator'

export function SecondFactor({ session, stepUp, onChallenged, onBusy }: { session: CloudSessionValue; stepUp: boolean; onChallenged(): void; onBusy(busy: boolean): void }) {
  const { required, factors } = mfaOf(session)
  const verifiedTotp = verifiedTotpOf(factors)
  const verified = factors.filter((f) => f.status === 'verified')
  const [code, setCodeText] = useState('')
  const [chosen, setChosen] = useState(verifiedTotp[0]?.id ?? '')
  const [name, setName] = useState('')
  const [enrolment, setEnrolment] = useState<Enrolment | null>(null)
  const [removing, setRemoving] = useState<Factor | null>(null)
  const [confirmLast, setConfirmLast] = useState(false)
  const [running, setRunning] = useState(false)
  const [message, setMessage] = useState('')
  const [error, setError] = useState('')
  const cloud = usePlannerStore().cloud
  const controller = useRef<AbortController | null>(null)
  useEffect(() => () => controller.current?.abort(), [])

  const setCode = (text: string) => setCodeText(text.replace(/\D/g, '').slice(0, CODE_LENGTH))
  const signal = () => controller.current?.signal

  const run = async (work: () => Promise<void>, verifying: boolean) => {
    if (running) return
    controller.current = new AbortController()
    setRunning(true)
    onBusy(true)
    setMessage('')
    setError('')
    try {
      await work()
    } catch (e) {
      if (!isAbortError(e)) {
        setError(secondFactorFailure(e, verifying))
        setCodeText('')
      }
    } finally {
      setRunning(false)
      onBusy(false)
    }
  }

  const challenge = () =>
    run(async () => {
      await cloud.mfa.verify(chosen || verifiedTotp[0]?.id || '', code, signal())
      setCodeText('')
      onChallenged()
      await cloud.check_cloud_account()
    }, true)

  const connect = () =>
    run(async () => {
      const reply = await cloud.mfa.enroll(name.trim() || DEFAULT_NAME, signal())
      let qr: string | null = null
      try {
        qr = await QRCode.toDataURL(reply.uri, { width: 240, margin: 2, errorCorrectionLevel: 'M' })
      } catch {
        qr = null
      }
      setEnrolment({ id: reply.id, uri: reply.uri, secret: reply.secret ?? '', qr })
    }, false)

  const finishEnrolment = () =>
    run(async () => {
      if (!enrolment) return
      await cloud.mfa.verify(enrolment.id, code, signal())
      setCodeText('')
      setEnrolment(null)
      setMessage(msg('Двухфакторная защита включена.'))
      await cloud.check_cloud_account()
    }, true)

  const cancelEnrolment = () =>
    run(async () => {
      if (!enrolment) return
      await cloud.mfa.unenroll(enrolment.id, signal())
      setEnrolment(null)
      setCodeText('')
      await cloud.check_cloud_account()
    }, false)

  const remove = (factor: Factor) =>
    run(async () => {
      if (factor.status === 'verified') await cloud.mfa.verify(verifiedTotp[0]?.id ?? factor.id, code, signal())
      const reply = await cloud.mfa.unenroll(factor.id, signal())
      setRemoving(null)
      setCodeText('')
      setConfirmLast(false)
      if (reply.reauthenticationRequired) setMessage(msg('Удаление подтверждено. Войдите в облако снова.'))
      await cloud.check_cloud_account()
    }, factor.status === 'verified')

  const codeField = (
    <Field label={t(msg('Код из приложения-аутентификатора'))}>
      <input className="input" inputMode="numeric" autoComplete="one-time-code" value={code} onChange={(e) => setCode(e.target.value)} disabled={running} />
    </Field>
  )
  const codeReady = code.length === CODE_LENGTH
  const needsChallenge = (required || stepUp) && verifiedTotp.length > 0
  const lastVerified = removing?.status === 'verified' && verified.length === 1

  return (
    <section className="cloud-mfa" aria-label={t(msg('Двухфакторная защита'))}>
      <h3>{t(msg('Двухфакторная защита'))}</h3>
      {needsChallenge ? (
        <>
          <p>{t(msg('Введите шестизначный код из приложения-аутентификатора, чтобы завершить вход.'))}</p>
          {verifiedTotp.length > 1 ? (
            <Field label={t(msg('Аутентификатор'))}>
              <Select value={chosen} onChange={(e) => setChosen(e.target.value)} disabled={running}>
                {verifiedTotp.map((f) => (
                  <option key={f.id} value={f.id}>
                    {f.friendlyName || f.id}
                  </option>
                ))}
              </Select>
            </Field>
          ) : null}
          {codeField}
          <Button variant="primary" disabled={running || !codeReady} onClick={() => void challenge()}>
            {t(msg('Проверить код'))}
          </Button>
        </>
      ) : enrolment ? (
        <>
          <p>{t(msg('Отсканируйте QR-код приложением-аутентификатором или введите секрет вручную. Затем проверьте код.'))}</p>
          {enrolment.qr ? <img src={enrolment.qr} width={240} height={240} alt={t(msg('QR-код для приложения-аутентификатора'))} /> : <Notice tone="warning">{t(msg('Не удалось создать QR-код. Используйте секрет для ручной настройки.'))}</Notice>}
          <code className="cloud-mfa__secret">{enrolment.secret}</code>
          {codeField}
          <div className="cloud-mfa__actions">
            <Button variant="primary" disabled={running || !codeReady} onClick={() => void finishEnrolment()}>
              {t(msg('Проверить код'))}
            </Button>
            <Button disabled={running} onClick={() => void cancelEnrolment()}>
              {t(msg('Отменить настройку'))}
            </Button>
          </div>
        </>
      ) : (
        <>
          {factors.length > 0 ? (
            <ul className="cloud-mfa__factors">
              {factors.map((f) => (
                <li key={f.id}>
                  <span>
                    {f.friendlyName || f.factorType} · {t(f.status === 'verified' ? msg('включён') : msg('не подтверждён'))}
                  </span>
                  {removable(f, factors) ? (
                    <Button size="sm" disabled={running} onClick={() => (f.status === 'verified' ? setRemoving(f) : void remove(f))}>
                      {t(msg('Удалить'))}
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          ) : null}
          {removing ? (
            <>
              {codeField}
              {lastVerified ? (
                <Checkbox label={t(msg('Подтверждаю отключение двухфакторной защиты'))} checked={confirmLast} onChange={(e) => setConfirmLast(e.target.checked)} />
              ) : null}
              <div className="cloud-mfa__actions">
                <Button variant="danger" disabled={running || !codeReady || (lastVerified && !confirmLast)} onClick={() => void remove(removing)}>
                  {t(msg('Удалить'))}
                </Button>
                <Button disabled={running} onClick={() => setRemoving(null)}>
                  {t(msg('Отмена'))}
                </Button>
              </div>
            </>
          ) : (
            <div className="cloud-mfa__actions">
              <Field label={t(msg('Название устройства'))}>
                <input className="input" value={name} maxLength={100} placeholder={t(msg('Мой аутентификатор'))} onChange={(e) => setName(e.target.value)} disabled={running} />
              </Field>
              <Button disabled={running} onClick={() => void connect()}>
                {t(msg('Подключить аутентификатор'))}
              </Button>
            </div>
          )}
        </>
      )}
      {message ? (
        <Notice tone="success" role="status">
          {t(message)}
        </Notice>
      ) : null}
      {error ? (
        <Notice tone="error" role="alert">
          {t(error)}
        </Notice>
      ) : null}
    </section>
  )
}
