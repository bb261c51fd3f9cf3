// The order dialog: moves one row to another position in a draft order, saved as a whole.
import { useId, useMemo, useRef, useState, type KeyboardEvent } from 'react'
import type { CargoRow } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Dialog } from '../kit/Dialog'
import { move_id } from './cargoRules'
import { Button } from '../kit/Button'

export interface OrderDialogProps {
  readonly rows: readonly CargoRow[]
  readonly startId?: string | null
  readonly lastStorageError?: string | null
  readonly disabled?: boolean
  /** Receives the new id order and the selected id; false when the save was refused or failed. */
  readonly onSave: (ids: string[], selectedId: string) => boolean | Promise<boolean>
  readonly onClose: () => void
}

const PAGE = 10

/** The target position of a key, or null for keys the dialog leaves alone. */
function keyTarget(event: KeyboardEvent, at: number, last: number): number | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null
  const target = { ArrowUp: at - 1, ArrowDown: at + 1, Home: 0, End: last, PageUp: at - PAGE, PageDown: at + PAGE }[event.key]
  return target === undefined ? null : Math.max(0, Math.min(last, target))
}

export function OrderDialog({ rows, startId, lastStorageError, disabled = false, onSave, onClose }: OrderDialogProps) {
  const fieldId = useId()
  const original = useMemo(() => rows.map((r) => r.id), [rows])
  const names = useMemo(() => new Map(rows.map((r) => [r.id, r.name])), [rows])
  const [order, setOrder] = useState<string[]>(original)
  const [selected, setSelected] = useState<string>(() => (startId && names.has(startId) ? startId : (original[0] ?? '')))
  const at = order.indexOf(selected)
  const [typed, setTyped] = useState(() => String(at + 1))
  const [positionError, setPositionError] = useState(false)
  const [saveFailed, setSaveFailed] = useState(false)
  const [saving, setSaving] = useState(false)
  const fieldRef = useRef<HTMLInputElement>(null)
  const listRef = useRef<HTMLOListElement>(null)
  const last = order.length - 1

  const moveTo = (target: number) => {
    const next = move_id(order, at, target)
    setOrder(next)
    setTyped(String(next.indexOf(selected) + 1))
    setPositionError(false)
    // Keep the moved row's button focused so the keys go on moving it.
    requestAnimationFrame(() => listRef.current?.querySelector<HTMLButtonElement>(`[data-id="${CSS.escape(selected)}"]`)?.focus({ preventScroll: false }))
  }

  const onKeys = (event: KeyboardEvent) => {
    const target = keyTarget(event, at, last)
    if (target === null) return
    event.preventDefault()
    if (target !== at) moveTo(target)
  }

  /** The typed position as an index, or null (with the message shown) when it is no whole number in range. */
  const typedIndex = (): number | null => {
    const text = typed.trim()
    const value = Number(text)
    if (text === '' || !Number.isInteger(value) || value < 1 || value > order.length) {
      setPositionError(true)
      fieldRef.current?.focus()
      return null
    }
    return value - 1
  }

  const typedDiffers = typed.trim() !== String(at + 1)
  const orderDiffers = order.some((id, i) => id !== original[i])
  const canSave = !disabled && !saving && (orderDiffers || typedDiffers)

  const save = async () => {
    let finalOrder = order
    if (typedDiffers) {
      const target = typedIndex()
      if (target === null) return
      finalOrder = move_id(order, at, target)
      setOrder(finalOrder)
    }
    setSaving(true)
    try {
      const ok = await onSave(finalOrder, selected)
      setSaveFailed(!ok)
    } catch {
      setSaveFailed(true)
    } finally {
      setSaving(false)
    }
  }

  return (
    <Dialog
      title={t('Порядок грузов')}
      onClose={onClose}
      className="cargo-dialog cargo-order-dialog"
      footer={
        <>
          <Button onClick={onClose}>
            {t('Отмена')}
          </Button>
          <Button variant="primary" disabled={!canSave} onClick={save}>
            {t('Сохранить порядок')}
          </Button>
        </>
      }
    >
      <p className="cargo-hint">{t('Выберите груз и перемещайте его клавишами ↑ / ↓. Home / End — в начало / конец, Page Up / Down — на 10 позиций. Изменения сохраняются после нажатия «{p0}».', { p0: t('Сохранить порядок') })}</p>
      <p className="cargo-order-current">
        <strong>{names.get(selected)}</strong>
        <span>{t('Позиция {p0} из {p1}', { p0: at + 1, p1: order.length })}</span>
      </p>
      <div className="cargo-toolbar" role="group" aria-label={t('Переместить')} onKeyDown={onKeys}>
        <Button disabled={at <= 0} onClick={() => moveTo(0)}>
          {t('В начало')}
        </Button>
        <Button disabled={at <= 0} onClick={() => moveTo(at - 1)}>
          {t('Вверх')}
        </Button>
        <Button disabled={at >= last} onClick={() => moveTo(at + 1)}>
          {t('Вниз')}
        </Button>
        <Button disabled={at >= last} onClick={() => moveTo(last)}>
          {t('В конец')}
        </Button>
      </div>
      <div className="cargo-order-position">
        <label htmlFor={fieldId}>{t('Новая позиция')}</label>
        <input
          id={fieldId}
          ref={fieldRef}
          className="cargo-input"
          type="number"
          min={1}
          max={order.length}
          step={1}
          value={typed}
          aria-invalid={positionError}
          onChange={(e) => {
            setTyped(e.currentTarget.value)
            setPositionError(false)
          }}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return
            e.preventDefault()
            const target = typedIndex()
            if (target !== null) moveTo(target)
          }}
        />
        <Button
          onClick={() => {
            const target = typedIndex()
            if (target !== null) moveTo(target)
          }}
        >
          {t('Переместить')}
        </Button>
      </div>
      {positionError ? (
        <p className="cargo-error" role="alert">
          {t('Укажите целую позицию от 1 до {p0}.', { p0: order.length })}
        </p>
      ) : null}
      <ol ref={listRef} className="cargo-order-list" aria-label={t('Порядок позиций')} onKeyDown={onKeys}>
        {order.map((id, index) => (
          <li key={id}>
            <button
              type="button"
              data-id={id}
              className={`cargo-order-item${id === selected ? ' is-selected' : ''}`}
              aria-pressed={id === selected}
              onFocus={() => {
                if (id === selected) return
                setSelected(id)
                setTyped(String(index + 1))
                setPositionError(false)
              }}
              onClick={() => {
                setSelected(id)
                setTyped(String(index + 1))
                setPositionError(false)
              }}
            >
              <span className="cargo-order-index">{index + 1}</span>
              <span>{names.get(id)}</span>
            </button>
          </li>
        ))}
      </ol>
      <p className="cargo-note">{t('Показаны все {p0} позиций. Сохранение включит приоритет «По порядку списка». Затем пересчитайте загрузку.', { p0: order.length })}</p>
      {saveFailed ? (
        <p className="cargo-error" role="alert">
          {t('Не удалось сохранить порядок. Текущий список не изменён.')}
        </p>
      ) : null}
      {lastStorageError ? (
        <p className="cargo-error" role="status">
          {t(lastStorageError)}
        </p>
      ) : null}
    </Dialog>
  )
}
