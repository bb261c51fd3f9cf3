// The second factor of a signed-in account: the code a sign-in or a step-up
// asks for, connecting an authenticator (its QR code and secret), and removing
// one, as a view over the cloud slice's second factor. One operation runs at a
// time; the store aborts it when the panel closes.
import { useState } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import type { CloudSessionValue } from '../../../host/contract/cloudSessionValue'
import { mfaOf, removable, verifiedTotpOf } from '../../../session/cloud/factors'
import { CODE_LENGTH } from '../../../session/cloud/secondFactor'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { Select } from '../../kit/Select'
import { Checkbox } from '../../kit/Checkbox'

export function SecondFactor({ session }: { session: CloudSessionValue }) {
  const { required, factors } = mfaOf(session)
  const verifiedTotp = verifiedTotpOf(factors)
  const verified = factors.filter((f) => f.status === 'verified')
  const ops = usePlannerStore().cloud.second_factor
  const { demanded, code, chosen, enrolment, removing, confirmLast, running, message, error } = usePlanner((s) => s.cloud.secondFactor)
  const [name, setName] = useState('')

  const codeReady = code.length === CODE_LENGTH
  // Return in the code field does what the button beside it does, once that button is enabled.
  const codeField = (submit: () => void, ready: boolean) => (
    <Field label={t(msg('Код из приложения-аутентификатора'))}>
      <input
        className="input"
        inputMode="numeric"
        autoComplete="one-time-code"
        value={code}
        onChange={(e) => ops.set_code(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== 'Enter' || e.nativeEvent.isComposing) return
          e.preventDefault()
          if (ready && !running) submit()
        }}
        disabled={running}
      />
    </Field>
  )
  // A call's demand for a fresh code asks for one even when the session requires none.
  const needsChallenge = (required || demanded) && verifiedTotp.length > 0
  const lastVerified = removing?.status === 'verified' && verified.length === 1

  return (
    <section className="cloud-mfa" aria-label={t(msg('Двухфакторная защита'))}>
      <h3>{t(msg('Двухфакторная защита'))}</h3>
      {needsChallenge ? (
        <>
          <p>{t(msg('Введите шестизначный код из приложения-аутентификатора, чтобы завершить вход.'))}</p>
          {verifiedTotp.length > 1 ? (
            <Field label={t(msg('Аутентификатор'))}>
              <Select value={chosen || verifiedTotp[0]?.id} onChange={(e) => ops.choose(e.target.value)} disabled={running}>
                {verifiedTotp.map((f) => (
                  <option key={f.id} value={f.id}>
                    {f.friendlyName || f.id}
                  </option>
                ))}
              </Select>
            </Field>
          ) : null}
          {codeField(() => void ops.challenge(), codeReady)}
          <Button variant="primary" disabled={running || !codeReady} onClick={() => void ops.challenge()}>
            {t(msg('Проверить код'))}
          </Button>
        </>
      ) : enrolment ? (
        <>
          <p>{t(msg('Отсканируйте QR-код приложением-аутентификатором или введите секрет вручную. Затем проверьте код.'))}</p>
          {enrolment.qr ? <img src={enrolment.qr} width={240} height={240} alt={t(msg('QR-код для приложения-аутентификатора'))} /> : <Notice tone="warning">{t(msg('Не удалось создать QR-код. Используйте секрет для ручной настройки.'))}</Notice>}
          <code className="cloud-mfa__secret">{enrolment.secret}</code>
          {codeField(() => void ops.finish_enrolment(), codeReady)}
          <div className="cloud-mfa__actions">
            <Button variant="primary" disabled={running || !codeReady} onClick={() => void ops.finish_enrolment()}>
              {t(msg('Проверить код'))}
            </Button>
            <Button disabled={running} onClick={() => void ops.cancel_enrolment()}>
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
                    <Button size="sm" disabled={running} onClick={() => (f.status === 'verified' ? ops.ask_removal(f) : void ops.remove(f))}>
                      {t(msg('Удалить'))}
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          ) : null}
          {removing ? (
            <>
              {codeField(() => void ops.remove(removing), codeReady && !(lastVerified && !confirmLast))}
              {lastVerified ? (
                <Checkbox label={t(msg('Подтверждаю отключение двухфакторной защиты'))} checked={confirmLast} onChange={(e) => ops.set_confirm_last(e.target.checked)} />
              ) : null}
              <div className="cloud-mfa__actions">
                <Button variant="danger" disabled={running || !codeReady || (lastVerified && !confirmLast)} onClick={() => void ops.remove(removing)}>
                  {t(msg('Удалить'))}
                </Button>
                <Button disabled={running} onClick={() => ops.ask_removal(null)}>
                  {t(msg('Отмена'))}
                </Button>
              </div>
            </>
          ) : (
            <div className="cloud-mfa__actions">
              <Field label={t(msg('Название устройства'))}>
                <input className="input" value={name} maxLength={100} placeholder={t(msg('Мой аутентификатор'))} onChange={(e) => setName(e.target.value)} disabled={running} />
              </Field>
              <Button disabled={running} onClick={() => void ops.connect(name)}>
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
