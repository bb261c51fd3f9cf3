// The transport tab: the draft of the active project's bodies in the full or the simple presentation, saved as a whole.
import { useId, useRef, useState, type FormEvent } from 'react'
import { find_preset, findBody } from '../../engine/core/catalogue'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { Equipment, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { t } from '../../engine/i18n'
import { UnitSystemProvider, useMeasurements } from '../kit/measurements'
import { AxleSettings } from './AxleSettings'
import { BalanceSettings } from './BalanceSettings'
import {
  DIMENSIONS,
  FIELD_RANGES,
  MAX_CONTAINERS,
  MIN_CONTAINERS,
  QUICK_PRESETS,
  choose_preset,
  display_name,
  draft_from_project,
  edit_dimension,
  edit_gap,
  equipment_to_save,
  is_mixed_fleet,
  make_custom,
  needs_detail,
  parse_count,
  project_with_draft,
  quick_preset_of,
  resize_draft,
  set_axles,
  set_balance,
  set_floor_pressure,
  shown_body,
  type Dimension,
  type EditTarget,
} from './equipmentDraft'
import { MeasureField } from './fields'
import { CustomCard, PresetCard, ReferenceBlock, TransportCatalogue, type ExternalActions } from './TransportCatalogue'
import './transport.css'
import { Button } from '../kit/Button'
import { Field } from '../kit/Field'

export type PlannerExperience = 'simple' | 'full'

export interface EquipmentTabProps {
  project: Project
  experience: PlannerExperience
  /** Saves the bodies: the first carrying the count, the per-container list, and whether to recalculate. */
  onSaveEquipment: (equipment: Equipment, containers: Equipment[], recalculate: boolean) => Promise<boolean> | boolean
  /** Opens an allow-listed address in the system browser. */
  onOpenExternal: (url: string) => void
  /** Puts a text on the clipboard; the system clipboard when left out. */
  onCopyText?: (text: string) => Promise<boolean>
}

async function copyToClipboard(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text)
    return true
  } catch {
    return false
  }
}

/** The form starts afresh from the project whenever its planning inputs change. */
export function EquipmentTab(props: EquipmentTabProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <EquipmentForm key={`${props.project.id}|${plan_fingerprint(props.project)}`} {...props} />
    </UnitSystemProvider>
  )
}

const FIELD_LABELS: Record<Dimension, () => string> = {
  length: () => t('Длина'),
  width: () => t('Ширина'),
  height: () => t('Высота'),
  doorWidth: () => t('Ширина двери'),
  doorHeight: () => t('Высота двери'),
  payload: () => t('Грузоподъёмность'),
}

function EquipmentForm({ project, experience, onSaveEquipment, onOpenExternal, onCopyText = copyToClipboard }: EquipmentTabProps) {
  const m = useMeasurements()
  const [draft, setDraft] = useState(() => draft_from_project(project))
  const [target, setTarget] = useState<EditTarget>('all')
  const [countText, setCountText] = useState(String(draft.length))
  const [error, setError] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const [detailsOpen, setDetailsOpen] = useState(() => needs_detail(draft))
  const [shownExperience, setShownExperience] = useState(experience)
  const formRef = useRef<HTMLFormElement>(null)
  const countId = useId()
  const targetId = useId()

  if (shownExperience !== experience) {
    setShownExperience(experience)
    if (experience === 'simple' && needs_detail(draft)) setDetailsOpen(true)
  }

  const body = shown_body(draft, target)
  const mixed = is_mixed_fleet(draft)
  const external: ExternalActions = { onOpenExternal, onCopyText }
  const change = (next: Equipment[]) => {
    setDraft(next)
    setError(null)
  }

  const resize = (text: string) => {
    setCountText(text)
    const count = parse_count(text)
    if (count === undefined || count === draft.length) return
    const resized = resize_draft(draft, target, count)
    change(resized.draft)
    setTarget(resized.target)
  }

  // Both buttons check the fields first: a required field left empty keeps its last value in
  // the draft, and saving that would store a figure the form no longer shows.
  const save = async (recalculate: boolean) => {
    const form = formRef.current
    if (form) {
      const invalid = form.querySelector<HTMLInputElement>('input:invalid, select:invalid')
      if (invalid) {
        // A field hidden in the collapsed details cannot show its message: open them first.
        if (invalid.closest('[data-details]') && !detailsOpen) setDetailsOpen(true)
        requestAnimationFrame(() => {
          invalid.focus()
          invalid.reportValidity()
        })
        return
      }
    }
    const messages = validate_project(project_with_draft(project, draft))
    if (messages.length > 0) {
      setError(messages[0]!)
      return
    }
    const { equipment, containers } = equipment_to_save(draft)
    setBusy(true)
    try {
      await onSaveEquipment(equipment, containers, recalculate)
    } finally {
      setBusy(false)
    }
  }

  const submit = (event: FormEvent) => {
    event.preventDefault()
    void save(true)
  }

  const containerLabel = (b: Equipment, i: number) => `№ ${i + 1} · ${display_name(b, t)}`

  const fleetSummary = (
    <div className="transport-fleet" role="group" aria-label={t('Состав транспорта')}>
      {draft.map((b, i) => (
        <button key={i} type="button" className="transport-fleet__item" aria-pressed={target === i} onClick={() => setTarget(i)}>
          <span className="transport-card__name">{containerLabel(b, i)}</span>
          <span className="transport-card__figures">
            {t('Дверь')} {m.n(b.doorWidth)} × {m.n(b.doorHeight)} {m.u('length')}
          </span>
          <span className="transport-card__figures">
            {m.n(b.payload, 'mass', 1)} {m.u('mass')}
          </span>
        </button>
      ))}
    </div>
  )

  const quantity = (
    <Field className="transport-field transport-field--inline" htmlFor={countId} label={t('Количество')}>
      <span className="transport-field__control">
        <input
          id={countId}
          className="transport-input transport-input--count"
          type="number"
          min={MIN_CONTAINERS}
          max={MAX_CONTAINERS}
          step={1}
          required
          value={countText}
          onChange={(e) => resize(e.currentTarget.value)}
          onBlur={() => setCountText(String(draft.length))}
        />
        <span className="transport-field__unit">{t('шт.')}</span>
      </span>
    </Field>
  )

  const targetSelect = (
    <Field className="transport-field transport-field--inline" htmlFor={targetId} label={t('Редактировать параметры')}>
      <select
        id={targetId}
        className="transport-select"
        aria-label={t('Редактировать контейнер')}
        value={String(target)}
        onChange={(e) => setTarget(e.currentTarget.value === 'all' ? 'all' : Number(e.currentTarget.value))}
      >
        <option value="all">{t('Все контейнеры')}</option>
        {draft.map((b, i) => (
          <option key={i} value={i}>
            {containerLabel(b, i)}
          </option>
        ))}
      </select>
    </Field>
  )

  const catalogue = (withReference: boolean) => (
    <TransportCatalogue
      body={body}
      withReference={withReference}
      onChoosePreset={(key) => change(choose_preset(draft, target, key))}
      onChooseCustom={() => change(make_custom(draft, target))}
      {...external}
    />
  )

  const fields = (
    <section className="transport-section" aria-label={t('Параметры')}>
      <h3 className="transport-section__title">
        {t('Параметры')} {target === 'all' ? t('все контейнеры') : t('контейнер № {p0}', { p0: target + 1 })}
      </h3>
      <div className="transport-grid">
        {DIMENSIONS.map((key) => (
          <MeasureField
            key={key}
            label={FIELD_LABELS[key]()}
            quantity={key === 'payload' ? 'mass' : 'length'}
            value={body[key]}
            min={key === 'payload' ? FIELD_RANGES.payload.min : FIELD_RANGES.dimension.min}
            max={key === 'payload' ? FIELD_RANGES.payload.max : FIELD_RANGES.dimension.max}
            required
            onChange={(value) => change(edit_dimension(draft, target, key, value))}
          />
        ))}
        <MeasureField
          label={t('Зазор между грузовыми местами')}
          quantity="length"
          value={body.gap}
          min={FIELD_RANGES.gap.min}
          max={FIELD_RANGES.gap.max}
          required
          onChange={(value) => change(edit_gap(draft, target, value))}
        />
        <MeasureField
          label={t('Допустимое давление на пол')}
          quantity="pressure"
          value={body.floorPressureLimit ?? null}
          min={FIELD_RANGES.floorPressure.min}
          placeholder={t('Не подтверждено (n)')}
          hint={t('По данным оператора контейнера. Проверено по известной массе и фактической площади опоры, включая груз сверху.')}
          onChange={(value) => change(set_floor_pressure(draft, target, value))}
        />
      </div>
      <BalanceSettings body={body} onChange={(profile) => change(set_balance(draft, target, profile))} />
      <AxleSettings body={body} onChange={(model) => change(set_axles(draft, target, model))} />
      <p className="transport-note">
        {t('Выберите конкретный контейнер, чтобы заменить только его, например DC → HC. Закреплённые места сохраняются; несовместимые размеры потребуют открепления. Пресеты приблизительны.')}
      </p>
    </section>
  )

  const errorLine = error && (
    <p className="transport-error" role="alert">
      {t(error)}
    </p>
  )

  const heading = <h2 className="transport-title">{t('Контейнеры и транспорт')}</h2>
  const intro = (
    <p className="transport-note">
      {t('Общие параметры или отдельный тип для каждого контейнера. Пересчёт перераспределит незакреплённый груз по всему набору.')}
    </p>
  )

  if (experience === 'full') {
    return (
      <form ref={formRef} className="transport-tab" onSubmit={submit} noValidate aria-busy={busy}>
        {heading}
        {intro}
        <div className="transport-row">
          {quantity}
          {targetSelect}
        </div>
        {fleetSummary}
        {catalogue(true)}
        {fields}
        {errorLine}
        <div className="transport-actions">
          <Button disabled={busy} onClick={() => void save(false)}>
            {t('Применить параметры')}
          </Button>
          <Button variant="primary" type="submit" disabled={busy}>
            {t('Применить и пересчитать загрузку')}
          </Button>
        </div>
      </form>
    )
  }

  const quickPreset = quick_preset_of(body)
  const extras = [
    body.gap > 0 && `${t('Зазор между грузовыми местами')}: ${m.n(body.gap)} ${m.u('length')}`,
    body.floorPressureLimit !== undefined && `${t('Допустимое давление на пол')}: ${m.n(body.floorPressureLimit, 'pressure')} ${m.u('pressure')}`,
    body.containerBalance !== undefined && t('Профиль балансировки контейнера'),
    body.axles !== undefined && t('Модель осей и порожнего транспорта'),
  ].filter((x): x is string => typeof x === 'string')
  const showDetails = mixed || detailsOpen

  return (
    <form ref={formRef} className="transport-tab transport-tab--simple" onSubmit={submit} noValidate aria-busy={busy}>
      {heading}
      {quantity}
      {mixed ? (
        fleetSummary
      ) : (
        <div className="transport-quick">
          <div className="transport-cards" role="group" aria-label={t('Быстрый выбор')}>
            {QUICK_PRESETS.map((key) => (
              <PresetCard
                key={key}
                body={findBody(key)!}
                selected={quickPreset === key}
                onChoose={() => change(choose_preset(draft, 'all', key))}
              />
            ))}
            <CustomCard
              selected={find_preset(body.preset) === undefined}
              onChoose={() => {
                change(make_custom(draft, 'all'))
                setDetailsOpen(true)
              }}
            />
          </div>
          <ReferenceBlock body={body} {...external} />
        </div>
      )}
      {!mixed && (
        <>
          <button type="button" className="transport-disclosure" aria-expanded={detailsOpen} onClick={() => setDetailsOpen(!detailsOpen)}>
            {t('Все типы транспорта и параметры')}
          </button>
          {!detailsOpen && extras.length > 0 && (
            <ul className="transport-extras">
              {extras.map((x) => (
                <li key={x}>{x}</li>
              ))}
            </ul>
          )}
        </>
      )}
      <div className="transport-details" data-details hidden={!showDetails}>
        {intro}
        {targetSelect}
        {!mixed && draft.length > 1 && fleetSummary}
        {catalogue(false)}
        {fields}
      </div>
      {errorLine}
      <div className="transport-actions">
        <Button variant="primary" type="submit" disabled={busy}>
          {t('Применить и рассчитать')}
        </Button>
      </div>
    </form>
  )
}
