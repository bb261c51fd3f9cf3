// The cargo form: creates or edits one row as a draft, stored only when saved.
import { useId } from 'react'
import { ROW_PALETTE } from '../../engine/core/limits'
import type { CargoRow } from '../../engine/core/model'
import { SHAPE_BUCKET, SHAPE_RECTANGULAR, SHAPE_ROLL, unit_volume } from '../../engine/core/records'
import { field_precision } from '../../engine/core/units'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'
import { Segment, Segmented } from '../kit/Segmented'
import { apply_kind, form_kind, has_placement_rules, MAX_EDGE, MAX_ROW_NAME, MAX_ROW_NOTE, MIN_EDGE, type FormKind } from './cargoRules'
import { PlacementRules, RulesCallout } from './PlacementRules'
import { typed, useCargoDraft, type SaveRow } from './useCargoDraft'

export interface CargoFormProps {
  readonly initial: CargoRow
  /** Whether the row is not in the project yet; default: it has no name. */
  readonly isNew?: boolean
  readonly presentation: 'simple' | 'full'
  readonly disabled?: boolean
  readonly quantityLocked?: boolean
  readonly onSave: SaveRow
  readonly onClose: () => void
}

const KINDS: readonly { kind: FormKind; label: string }[] = [
  { kind: 'box', label: SHAPE_RECTANGULAR },
  { kind: 'bucket', label: SHAPE_BUCKET },
  { kind: 'roll', label: SHAPE_ROLL },
]

export function CargoForm({ initial, isNew, presentation, disabled = false, quantityLocked = false, onSave, onClose }: CargoFormProps) {
  const m = useMeasurements()
  const ids = useId()
  const id = (name: string) => `${ids}-${name}`
  const form = useCargoDraft(initial, disabled, onSave)
  const { draft, setDraft, edit, advancedOpen } = form
  const creating = isNew ?? initial.name === ''
  const kind = form_kind(draft)
  const simple = presentation === 'simple'
  const cylinder = draft.shape === 'cylinder'
  const rules = <PlacementRules form={form} initial={initial} id={id} />

  return (
    <Dialog
      title={creating ? t('Добавить груз') : t('Редактировать груз')}
      onClose={onClose}
      unsaved={form.unsaved && !form.saving}
      className="cargo-dialog cargo-form-dialog"
      footer={
        <>
          <Button onClick={onClose}>{t('Отмена')}</Button>
          <Button variant="primary" type="submit" form={id('form')} disabled={disabled || form.saving}>
            {creating ? t('Добавить груз') : t('Сохранить изменения')}
          </Button>
        </>
      }
    >
      <form id={id('form')} ref={form.formRef} className="cargo-form" noValidate onSubmit={form.submit} onInvalidCapture={form.onInvalid}>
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
              onChange={(v) => setDraft((d) => ({ ...d, length: typed(v), ...(d.shape === 'cylinder' ? { width: typed(v) } : {}) }))}
            />
          </Field>
          {cylinder ? null : (
            <Field htmlFor={id('width')} label={`${t('Ширина')}, ${m.u('length')}`}>
              <MetricInput id={id('width')} className="cargo-input" quantity="length" precision={field_precision('length')} required min={MIN_EDGE} max={MAX_EDGE} step={0.1} value={draft.width} onChange={(v) => edit({ width: typed(v) })} />
            </Field>
          )}
          <Field htmlFor={id('height')} label={`${kind === 'roll' ? t('Длина рулона') : t('Высота')}, ${m.u('length')}`}>
            <MetricInput id={id('height')} className="cargo-input" quantity="length" precision={field_precision('length')} required min={MIN_EDGE} max={MAX_EDGE} step={0.1} value={draft.height} onChange={(v) => edit({ height: typed(v) })} />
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
              value={form.quantityText}
              onChange={(e) => form.setQuantityText(e.currentTarget.value)}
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
          <details className="cargo-section" open={advancedOpen} onToggle={(e) => form.setAdvancedOpen(e.currentTarget.open)}>
            <summary>{t('Дополнительно')}</summary>
            {rules}
          </details>
        ) : (
          <section className="cargo-section cargo-section--open">
            <h3>{t('Правила размещения')}</h3>
            {rules}
          </section>
        )}
        {simple && !advancedOpen && has_placement_rules(draft) ? <RulesCallout draft={draft} unloadText={form.unloadText} /> : null}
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
        {form.error ? (
          <p className="cargo-error" role="alert">
            {t(form.error)}
          </p>
        ) : null}
      </form>
    </Dialog>
  )
}
