// "Scan a unit code": a field for typed, pasted or hardware-scanned codes (a scanner types the code and
// Enter) and the camera. Every read goes to onRead with the scope it was read in; its answer is shown.
import { useEffect, useRef, useState } from 'react'
import { MAX_SCAN_TEXT } from '../../engine/core/scanResolver'
import { t } from '../../engine/i18n'
import { Field } from '../kit/Field'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { start_camera_reader, type CameraReader } from './cameraReader'
import { CAMERA_UNAVAILABLE } from './securingTexts'
import './securing.css'

export interface ScanUnitDialogProps {
  /** Identifies what is shown; handed back with every read. */
  scopeKey: string
  /** A message to show, or nothing. */
  onRead: (text: string, scopeKey: string) => string | undefined | Promise<string | undefined>
  onClose: () => void
}

export function ScanUnitDialog({ scopeKey, onRead, onClose }: ScanUnitDialogProps) {
  const [code, setCode] = useState('')
  const [message, setMessage] = useState('')
  const [camera, setCamera] = useState(false)
  const video = useRef<HTMLVideoElement>(null)
  const scope = useRef(scopeKey)
  scope.current = scopeKey
  const readRef = useRef(onRead)
  readRef.current = onRead

  const read = async (text: string) => {
    const answer = await readRef.current(text, scope.current)
    setMessage(answer ?? '')
  }

  // The camera runs while it is on; a new scope restarts it, turning it off or closing stops it.
  useEffect(() => {
    if (!camera || !video.current) return
    let reader: CameraReader | undefined
    let live = true
    start_camera_reader(video.current, (text) => {
      if (!live) return
      setCamera(false)
      setCode(text)
      void read(text)
    }).then(
      (started) => {
        if (live) reader = started
        else started.stop()
      },
      () => {
        if (!live) return
        setCamera(false)
        setMessage(t(CAMERA_UNAVAILABLE))
      },
    )
    return () => {
      live = false
      reader?.stop()
    }
  }, [camera, scopeKey])

  return (
    <Dialog
      title={t('Сканировать код единицы')}
      onClose={onClose}
      footer={
        <Button onClick={onClose}>
          {t('Закрыть')}
        </Button>
      }
    >
      <p className="securing-note">{t('QR Stowra, SSCC, EAN или Code 128. Сканирование выбирает единицу; погрузку подтвердите отдельной кнопкой.')}</p>
      <form
        aria-label={t('Найти единицу по этикетке')}
        className="securing-form"
        onSubmit={(event) => {
          event.preventDefault()
          if (code !== '') void read(code)
        }}
      >
        <Field label={t('Код на этикетке')}>
          <input
            className="input securing-code"
            type="text"
            data-autofocus
            autoComplete="off"
            autoCapitalize="off"
            autoCorrect="off"
            spellCheck={false}
            maxLength={MAX_SCAN_TEXT}
            value={code}
            onChange={(e) => {
              setCode(e.target.value)
              setMessage('')
            }}
          />
        </Field>
        <Button type="submit" variant="primary" disabled={code === ''}>
          {t('Найти по коду')}
        </Button>
      </form>
      <p className="securing-note">{t('Вставьте код или считайте его USB/Bluetooth-сканером, который отправляет Enter. Ведущие нули сохраняются.')}</p>
      {camera ? (
        <>
          <video ref={video} className="securing-video" aria-label={t('Изображение с камеры')} muted playsInline autoPlay />
          <Button onClick={() => setCamera(false)}>
            {t('Закрыть камеру')}
          </Button>
        </>
      ) : (
        <Button onClick={() => setCamera(true)}>
          {t('Включить камеру')}
        </Button>
      )}
      {message && (
        <p className="checks-alert" role="alert">
          {message}
        </p>
      )}
    </Dialog>
  )
}
