// The on-screen controls of the first-person view: the crosshair, looking, returning to the door,
// placing at the crosshair and six hold buttons for walking, for mice, touch and keyboards alike.
// They only ask the rig, through the scene; the rig moves the camera.

import { useEffect, useLayoutEffect, useRef, type KeyboardEvent as ReactKeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { Button } from '../../kit/Button'
import { Notice } from '../../kit/Notice'
import type { FirstPersonCommand, MoveAction } from './firstPerson'

interface Props {
  adding: boolean
  canPlace: boolean
  aimed: boolean
  /** The pointer is locked to the view. */
  locked: boolean
  /** The system refused to lock the pointer to the view. */
  lockRefused?: boolean
  onCommand: (command: FirstPersonCommand) => void
}

// A refused lock is the system's choice (a setting, a policy, a window without focus): the view says so
// and how to look around without it, instead of a "Look around" that seems to do nothing.
const LOCK_REFUSED = msg('Система не разрешила захватить указатель мыши. Осматривайтесь, перетаскивая правой кнопкой мыши.')

const HOLD_BUTTONS: { action: MoveAction; label: string }[] = [
  { action: 'forward', label: msg('Вперёд') },
  { action: 'left', label: msg('Сдвиг влево') },
  { action: 'backward', label: msg('Назад') },
  { action: 'right', label: msg('Сдвиг вправо') },
  { action: 'up', label: msg('Переместить вверх') },
  { action: 'down', label: msg('Переместить вниз') },
]

export function FirstPersonOverlay({ adding, canPlace, aimed, locked, lockRefused = false, onCommand: send }: Props) {
  // Leaving the view stops every move and look; a new command function on a re-render is no leaving (the
  // scene re-renders while the view turns, and a stop then would end a right-button look after its first step).
  const target = useRef(send)
  useLayoutEffect(() => {
    target.current = send
  })
  useEffect(() => {
    const stop = () => target.current({ action: 'stop' })
    const stopOnRelease = (e: KeyboardEvent) => {
      if (e.key === ' ' || e.key === 'Enter') stop()
    }
    window.addEventListener('keyup', stopOnRelease)
    return () => {
      window.removeEventListener('keyup', stopOnRelease)
      stop()
    }
  }, [])

  const hold = (action: MoveAction) => ({
    onPointerDown: (e: ReactPointerEvent<HTMLButtonElement>) => {
      if (e.button !== 0) return
      e.currentTarget.setPointerCapture(e.pointerId)
      send({ action, active: true })
    },
    onPointerUp: () => send({ action, active: false }),
    onPointerCancel: () => send({ action, active: false }),
    onLostPointerCapture: () => send({ action, active: false }),
    onBlur: () => send({ action, active: false }),
    onKeyDown: (e: ReactKeyboardEvent<HTMLButtonElement>) => {
      if ((e.key === ' ' || e.key === 'Enter') && !e.repeat) {
        e.preventDefault()
        send({ action, active: true })
      }
    },
    onKeyUp: (e: ReactKeyboardEvent<HTMLButtonElement>) => {
      if (e.key === ' ' || e.key === 'Enter') send({ action, active: false })
    },
  })

  return (
    <div className="first-person" role="group" aria-label={t('Управление видом от первого лица')}>
      <span className={['first-person__crosshair', adding && aimed ? (canPlace ? 'first-person__crosshair--valid' : 'first-person__crosshair--invalid') : ''].filter(Boolean).join(' ')} aria-hidden="true" />
      <div className="first-person__actions">
        <Button aria-pressed={locked} onClick={() => send({ action: 'look' })}>
          {locked ? t('Esc — освободить мышь') : t('Осмотреться')}
        </Button>
        <Button title={t('Вернуться к двери')} onClick={() => send({ action: 'reset' })}>
          {t('Вернуться к двери')}
        </Button>
        {adding && (
          <Button
            disabled={!canPlace || !aimed}
            onClick={() => send({ action: 'place' })}
          >
            {t('Поставить по прицелу')}
          </Button>
        )}
        {adding && !aimed && <p className="first-person__hint">{t('Наведите на пол или груз')}</p>}
        {lockRefused && (
          <Notice tone="warning" as="p" role="status" className="first-person__notice">
            {t(LOCK_REFUSED)}
          </Notice>
        )}
      </div>
      <div className="first-person__moves" role="group" aria-label={t('Перемещение камеры')}>
        {HOLD_BUTTONS.map((b) => (
          <Button key={b.action} {...hold(b.action)}>
            {t(b.label)}
          </Button>
        ))}
      </div>
    </div>
  )
}
