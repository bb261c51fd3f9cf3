// The cargo form: creates or edits one row as a draft, stored only when saved.
import { useId, useRef, useState, type FormEvent, type ReactNode } from 'react'
import { ROW_PALETTE } from '../../engine/core/limits'
import type { CargoRow, Rotation } from '../../engine/core/model'
import { effectiveRotation } from '../../engine/core/readings'
import { SHAPE_BUCKET, SHAPE_RECTANGULAR, SHAPE_ROLL, unit_volume } from '../../engine/core/records'
import { t } from '../../engine/i18n'
import { field_precision } from '../../engine/core/units'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'
import { Dialog } from '../kit/Dialog'
import {
  apply_kind,
  CHECK_ROW_MESSAGE,
  finished_row,
  form_kind,
  MAX_EDGE,
  MAX_ROW_NAME,
  MAX_ROW_NOTE,
  MAX_TOP_LOAD,
  MIN_EDGE,
  row_draft_acceptable,
  type FormKind,
} from './cargoRules'
import { Button } from '../kit/Button'
import { Field } from '../kit/Field'
import { Segment, Segmented } from '../kit/Segmented'

export interface CargoFormProps {
  readonly initial: CargoRow
  /** Whether the row is not in the project yet; default: it has no name. */
  readonly isNew?: boolean
  readonly presentation: 'simple' | 'full'
  readonly disabled?: boolean
  readonly quantityLocked?: boolean
  /** Receives the finished row; a returned text is shown as the reason the save was refused. */
  readonly onSave: (row: CargoRow) => string | null | void | Promise<string | null | void>
  readonly onClose: () => void
}

const KINDS: readonly { kind: FormKind; label: string }[] = [
  { kind: 'box', label: SHAPE_RECTANGULAR },
  { kind: 'bucket', label: SHAPE_BUCKET },
  { kind: 'roll', label: SHAPE_ROLL },
]

const hasRules = (row: CargoRow) =>
  row.floorOnly ||
  !row.stackable ||
  (row.shape === 'box' && effectiveRotation(row) === 'all') ||
  typeof row.maxTopLoad === 'number' ||
  (row.unloadOrder ?? 0) > 0 ||
  row.massCenter !== undefined ||
  row.bearingArea !== undefined

function Check({ label, hint, checked, onChange, disabled }: { label: string; hint?: string; checked: boolean; onChange: (v: boolean) => void; disabled?: boolean }) {
  return (
    <label className="cargo-check">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(e) => onChange(e.currentTarget.checked)} />
      <span>
        {label}
        {hint ? <small className="cargo-hint">{hint}</small> : null}
      </span>
    </label>
  )
}

export function CargoForm({ initial, isNew, presentation, disabled = false, quantityLocked = false, onSave, onClose }: CargoFormProps) {
  const m = useMeasurements()
  const ids = useId()
  const id = (name: string) => `${ids}-${name}`
  const formRef = useRef<HTMLFormElement>(null)
  const [draft, setDraft] = useState<CargoRow>(() => structuredClone(initial))
  const [quantityText, setQuantityText] = useState(() => String(initial.quantity))
  const [unloadText, setUnloadText] = useState(() => String(initial.unloadOrder ?? 0))
  const [error, setError] = useState<string | null>(null)
  const [advancedOpen, setAdvancedOpen] = useState(false)
  const [saving, setSaving] = useState(false)
  const creating = isNew ?? initial.name === ''
  const kind = form_kind(draft)
  const simple = presentation === 'simple'
  const cylinder = draft.shape === 'cylinder'
  const rotation = effectiveRotation(draft)
  const edit = (patch: Partial<CargoRow>) => setDraft((d) => ({ ...d, ...patch }))
  const num = (v: number | null) => (v === null ? Number.NaN : v)

  const setRotation = (value: Rotation) => edit({ rotation: value, upright: value === 'horizontal' })
  const setMassCenter = (on: boolean) =>
    setDraft((d) => {
      if (!on) {
        const { massCenter: _gone, ...rest } = d
        return rest
      }
      return { ...d, massCenter: { x: d.length / 2, y: d.width / 2, z: d.height / 2 } }
    })
  const setBearingArea = (value: number | null) =>
    setDraft((d) => {
      const { bearingArea: _old, ...rest } = d
      return value === null ? rest : { ...rest, bearingArea: value }
    })

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    if (disabled || saving) return
    const row: CargoRow = { ...draft, quantity: quantityText.trim() === '' ? Number.NaN : Number(quantityText) }
    const order = Number(unloadText)
    if (unloadText.trim() === '' || order === 0) delete row.unloadOrder
    else row.unloadOrder = order
    if (!row_draft_acceptable(row)) {
      setError(CHECK_ROW_MESSAGE)
      return
    }
    // The remaining ranges are the browser's own checks; an invalid field in the closed section opens it.
    if (!formRef.current?.checkValidity()) return
    setError(null)
    setSaving(true)
    try {
      const refused = await onSave(finished_row(row))
      if (typeof refused === 'string') setError(refused)
    } finally {
      setSaving(false)
    }
  }

  const onInvalid = (event: FormEvent<HTMLFormElement>) => {
    const field = event.target as HTMLInputElement
    if (formRef.current?.querySelector(':invalid') !== field) return
    const section = field.closest('details')
    if (section && !section.open) section.open = true
    setAdvancedOpen(true)
    field.focus()
    field.reportValidity()
  }

  const activeRules: string[] = []
  if (draft.floorOnly) activeRules.push(t('Только пол контейнера'))
  if (!draft.stackable) activeRules.push(`${t('Можно ставить груз сверху')}: ${t('Нет')}`)
  if (draft.shape === 'box' && rotation === 'all') activeRules.push(`${t('Поворот груза')}: ${t('В трёх плоскостях')}`)
  if (typeof draft.maxTopLoad === 'number') activeRules.push(`${t('Допустимый вес сверху')}: ${m.n(draft.maxTopLoad, 'mass', 2)} ${m.u('mass')}`)
  const unloadOrder = Number(unloadText)
  if (unloadOrder > 0) activeRules.push(`${t('Очередь выгрузки')}: ${unloadOrder}`)
  if (draft.massCenter) activeRules.push(t('Центр тяжести известен'))
  if (draft.bearingArea !== undefined) activeRules.push(`${t('Фактическая площадь опоры')}: ${m.n(draft.bearingArea, 'area', 1)} ${m.u('area')}`)

  const bearingEnabled = draft.bearingArea !== undefined || (draft.shape === 'box' && rotation === 'horizontal')
  const rules = (
    <div className="cargo-rules">
      <Field
        htmlFor={id('rotation')}
        label={t('Поворот груза')}
        hint={
          kind === 'bucket'
            ? t('Ведро всегда стоит вертикально; поворот на полу разрешён.')
            : kind === 'roll'
              ? t('Рулон можно ставить стоя или класть вдоль/поперёк контейнера.')
              : t('Горизонтальный поворот сохраняет верх. Три плоскости позволяют класть коробку на другую грань.')
        }
      >
        <select id={id('rotation')} className="cargo-select" value={rotation} disabled={kind === 'bucket'} onChange={(e) => setRotation(e.currentTarget.value as Rotation)}>
          <option value="horizontal">{t('Только в горизонтальной плоскости')}</option>
          <option value="all">{t('В трёх плоскостях')}</option>
        </select>
      </Field>
      <Check
        label={t('Можно ставить груз сверху')}
        hint={kind === 'roll' ? t('Также разрешить опору верхнего рулона на пару нижних') : t('Разрешить опору на это место')}
        checked={draft.stackable}
        onChange={(stackable) => edit({ stackable })}
      />
      <Check label={t('Только пол контейнера')} hint={t('Не ставить этот груз на другую единицу')} checked={draft.floorOnly} onChange={(floorOnly) => edit({ floorOnly })} />
      <div className="cargo-grid cargo-grid--2">
        <Field htmlFor={id('top')} label={`${t('Допустимый вес сверху')}, ${m.u('mass')}`}>
          <MetricInput
            id={id('top')}
            className="cargo-input"
            quantity="mass"
            precision={field_precision('mass')}
            value={draft.maxTopLoad ?? null}
            min={0}
            max={MAX_TOP_LOAD}
            step={0.1}
            placeholder={t('Не подтверждено (м)')}
            onChange={(v) => edit({ maxTopLoad: v })}
          />
        </Field>
        <Field htmlFor={id('unload')} label={t('Очередь выгрузки')} hint={t('1 — первым')}>
          <input id={id('unload')} className="cargo-input" type="number" min={0} max={99} step={1} value={unloadText} onChange={(e) => setUnloadText(e.currentTarget.value)} />
        </Field>
      </div>
      <p className="cargo-note">
        {t('0 — очередь не задана. Чтобы ограничить вес сверху, нужен известный вес верхнего груза. Штабелирование рулонов требует проверки крепления и противооткатных упоров.')}
      </p>
      <details className="cargo-section" open={initial.massCenter !== undefined || initial.bearingArea !== undefined}>
        <summary>{t('Центр тяжести и фактическая опора')}</summary>
        <Check
          label={t('Центр тяжести известен')}
          hint={t('Координаты от нижнего угла исходной упаковки, до поворота')}
          checked={draft.massCenter !== undefined}
          onChange={setMassCenter}
        />
        {draft.massCenter ? (
          <fieldset className="cargo-grid cargo-grid--3">
            <legend>{`${t('Центр тяжести')}, ${m.u('length')}`}</legend>
            {(['x', 'y', 'z'] as const).map((axis) => {
              const edge = axis === 'x' ? draft.length : axis === 'y' ? draft.width : draft.height
              return (
                <Field key={axis} htmlFor={id(`cog-${axis}`)} label={axis.toUpperCase()}>
                  <MetricInput
                    id={id(`cog-${axis}`)}
                    className="cargo-input"
                    quantity="length"
                    precision={field_precision('length')}
                    required
                    min={0}
                    max={Number.isFinite(edge) ? edge : undefined}
                    value={draft.massCenter?.[axis] ?? null}
                    onChange={(v) => setDraft((d) => (d.massCenter ? { ...d, massCenter: { ...d.massCenter, [axis]: num(v) } } : d))}
                  />
                </Field>
              )
            })}
          </fieldset>
        ) : null}
        <Field htmlFor={id('area')} label={`${t('Фактическая площадь опоры')}, ${m.u('area')}`} hint={t('Для вертикальной коробки: общая площадь ножек или основания. Неизвестная площадь не заменяется размерами.')}>
          <MetricInput
            id={id('area')}
            className="cargo-input"
            quantity="area"
            precision={field_precision('area')}
            min={MIN_EDGE}
            max={Number.isFinite(draft.length * draft.width) ? draft.length * draft.width : undefined}
            step={0.1}
            disabled={!bearingEnabled}
            placeholder={t('Не подтверждено')}
            value={draft.bearingArea ?? null}
            onChange={setBearingArea}
          />
        </Field>
        <p className="cargo-note">
          {t('Центр тяжести пересчитывается при повороте. Для площади опоры выберите горизонтальный поворот; очистите площадь опоры перед сменой типа или разрешением переворота.')}
        </p>
      </details>
    </div>
  )

  const title = creating ? t('Добавить груз') : t('Редактировать груз')
  return (
    <Dialog
      title={title}
      onClose={onClose}
      className="cargo-dialog cargo-form-dialog"
      footer={
        <>
          <Button onClick={onClose}>
            {t('Отмена')}
          </Button>
          <Button variant="primary" type="submit" form={id('form')} disabled={disabled || saving}>
            {creating ? t('Добавить груз') : t('Сохранить изменения')}
          </Button>
        </>
      }
    >
      <form id={id('form')} ref={formRef} className="cargo-form" noValidate onSubmit={submit} onInvalidCapture={onInvalid}>
        <Field htmlFor={id('name')} label={t('Название груза')} hint={simple ? t('Коробки, ящики, бочки') : undefined}>
          <input
            id={id('name')}
            className="cargo-input"
            autoFocus
            required
            maxLength={MAX_ROW_NAME}
            placeholder={t('Например, ящик с запчастями')}
            value={draft.name}
            onChange={(e) => edit({ name: e.currentTarget.value })}
          />
        </Field>
        <Segmented role="radiogroup" className="cargo-kinds" label={t('Тип груза')}>
          {KINDS.map((k) => (
            <Segment key={k.kind} role="radio" aria-checked={kind === k.kind} onClick={() => setDraft((d) => apply_kind(d, k.kind))}>
              {t(k.label)}
            </Segment>
          ))}
        </Segmented>
        <div className={`cargo-grid ${cylinder ? 'cargo-grid--2' : 'cargo-grid--3'}`}>
          <Field htmlFor={id('length')} label={`${cylinder ? t('Диаметр') : t('Длина')}, ${m.u('length')}`}>
            <MetricInput
              id={id('length')}
              className="cargo-input"
              quantity="length"
              precision={field_precision('length')}
              required
              min={MIN_EDGE}
              max={MAX_EDGE}
              step={0.1}
              value={draft.length}
              onChange={(v) => setDraft((d) => ({ ...d, length: num(v), ...(d.shape === 'cylinder' ? { width: num(v) } : {}) }))}
            />
          </Field>
          {cylinder ? null : (
            <Field htmlFor={id('width')} label={`${t('Ширина')}, ${m.u('length')}`}>
              <MetricInput id={id('width')} className="cargo-input" quantity="length" precision={field_precision('length')} required min={MIN_EDGE} max={MAX_EDGE} step={0.1} value={draft.width} onChange={(v) => edit({ width: num(v) })} />
            </Field>
          )}
          <Field htmlFor={id('height')} label={`${kind === 'roll' ? t('Длина рулона') : t('Высота')}, ${m.u('length')}`}>
            <MetricInput id={id('height')} className="cargo-input" quantity="length" precision={field_precision('length')} required min={MIN_EDGE} max={MAX_EDGE} step={0.1} value={draft.height} onChange={(v) => edit({ height: num(v) })} />
          </Field>
        </div>
        <div className="cargo-grid cargo-grid--2">
          <Field htmlFor={id('quantity')} label={`${t('Количество')}, ${t('мест')}`}>
            <input
              id={id('quantity')}
              className="cargo-input"
              type="number"
              min={1}
              max={2500}
              step={1}
              required
              readOnly={quantityLocked}
              value={quantityText}
              onChange={(e) => setQuantityText(e.currentTarget.value)}
            />
          </Field>
          <Field htmlFor={id('weight')} label={`${t('Вес единицы')}, ${m.u('mass')}`}>
            <MetricInput id={id('weight')} className="cargo-input" quantity="mass" precision={field_precision('mass')} min={0} step={0.1} placeholder={t('Неизвестно')} value={draft.weight} onChange={(weight) => edit({ weight })} />
          </Field>
        </div>
        <p className="cargo-summary">
          <span>{t('Объём одной единицы')}</span>
          <strong>{`${m.n(unit_volume(draft), 'volume', 3)} ${m.u('volume')}`}</strong>
        </p>
        {simple ? (
          <details className="cargo-section" open={advancedOpen} onToggle={(e) => setAdvancedOpen(e.currentTarget.open)}>
            <summary>{t('Дополнительно')}</summary>
            {rules}
          </details>
        ) : (
          <section className="cargo-section cargo-section--open">
            <h3>{t('Правила размещения')}</h3>
            {rules}
          </section>
        )}
        {simple && !advancedOpen && hasRules(draft) ? (
          <div className="cargo-callout">
            <p>{t('Действуют ограничения размещения. Откройте «Дополнительно».')}</p>
            <ul>
              {activeRules.map((r) => (
                <li key={r}>{r}</li>
              ))}
            </ul>
          </div>
        ) : null}
        {simple && kind === 'roll' ? <p className="cargo-note">{t('Погрузка рулонов требует проверки крепления и противооткатных упоров.')}</p> : null}
        <fieldset className="cargo-colours">
          <legend>{t('Цвет на плане')}</legend>
          {ROW_PALETTE.map((colour) => (
            <button
              key={colour}
              type="button"
              className={`cargo-swatch${draft.color === colour ? ' is-active' : ''}`}
              aria-label={t('Цвет {p0}', { p0: colour })}
              aria-pressed={draft.color === colour}
              style={{ ['--swatch' as string]: colour }}
              onClick={() => edit({ color: colour })}
            />
          ))}
        </fieldset>
        <Field htmlFor={id('note')} label={t('Примечание')}>
          <textarea id={id('note')} className="cargo-input cargo-textarea" rows={2} maxLength={MAX_ROW_NOTE} placeholder={t('Упаковка, особенности, указания…')} value={draft.note} onChange={(e) => edit({ note: e.currentTarget.value })} />
        </Field>
        {error ? (
          <p className="cargo-error" role="alert">
            {t(error)}
          </p>
        ) : null}
      </form>
    </Dialog>
  )
}
