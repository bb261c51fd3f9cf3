// The fleet selection dialog: the comparison options restored from the project, the store's fleet search
// (its own worker under a watchdog), the ranked candidates with their badges and reasons, the preview of the
// chosen one, and the hand-over of that candidate to the shell, which checks and commits it.

import { Ship, Truck } from 'lucide-react'
import { useEffect, useId, useMemo, useRef, useState, type ReactNode } from 'react'
import { find_preset, search_catalogue, type EquipmentPreset } from '../../engine/core/catalogue'
import type { Equipment, FleetOptions, Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { FLEET_CURRENCIES, FleetSearchLimits, type FleetCandidate, type FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { default_fleet_presets, fleet_summary, load_fleet_settings, type FleetSettingsIssue } from '../../engine/solvers/fleetSettings'
import { Dialog } from '../kit/Dialog'
import { UnitSystemProvider, useMeasurements, type Measurements } from '../kit/measurements'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import {
  badges,
  current_fleet_note,
  formatAmount,
  issue_text,
  legacy_offer,
  percent,
  qualifies,
  ranked_candidates,
  rate_rows,
  rates_of,
  reason_lines,
  seconds,
  some_usable_rate,
  type BodyNames,
} from './fleetDialogModel'
import { FLEET } from './fleetTexts'
import './fleet.css'

export interface FleetSelectionModalProps {
  project: Project
  /** The project's stored plan; the current fleet's card names what it places. */
  plan?: Plan | undefined
  /** Editing is not allowed now: no search start, no option change, no apply. */
  disabled: boolean
  /** The project's plan is current: the current fleet can be compared but not applied. */
  currentPlanLocked: boolean
  onApply: (candidate: FleetCandidate, result: FleetSearchResult) => Promise<boolean>
  onClose: () => void
  /** Draws the chosen candidate: its layout and its quality figures. */
  preview: (project: Project, plan: Plan) => ReactNode
}

type Phase = 'idle' | 'searching' | 'results' | 'applying'

interface Form {
  presetIds: string[]
  maxVehicles: string
  objective: FleetOptions['objective']
  currency: string
  rateDate: string
  rates: Record<string, string>
}

function todayLocal(): string {
  const d = new Date()
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

function initialForm(project: Project): { form: Form; issues: FleetSettingsIssue[] } {
  const defaults = default_fleet_presets(project)
  const loaded = load_fleet_settings(project, project.fleetComparison, defaults)
  if (!loaded) return { form: { presetIds: defaults, maxVehicles: String(FleetSearchLimits.maxVehicles), objective: 'units', currency: 'EUR', rateDate: todayLocal(), rates: {} }, issues: [] }
  const { options } = loaded
  const rates: Record<string, string> = {}
  for (const [key, value] of Object.entries(options.rates)) Object.defineProperty(rates, key, { value: String(value), enumerable: true, writable: true, configurable: true })
  return { form: { presetIds: options.presetIds, maxVehicles: String(options.maxVehicles), objective: options.objective, currency: options.currency, rateDate: options.rateDate, rates }, issues: loaded.issues }
}

function bodyNames(m: Measurements): BodyNames {
  return {
    name: (body: Equipment) => t(body.name),
    figures: (body: Equipment) => `${m.n(body.length, 'length', 1)} × ${m.n(body.width, 'length', 1)} × ${m.n(body.height, 'length', 1)} ${m.u('length')} · ${m.n(body.payload, 'mass', 0)} ${m.u('mass')}`,
  }
}

const validLimit = (text: string) => /^\d+$/.test(text) && Number(text) >= 1 && Number(text) <= FleetSearchLimits.maxVehicles

export function FleetSelectionModal(props: FleetSelectionModalProps) {
  // The preview's quality figures and every size follow the project's unit system.
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <FleetSelectionContent {...props} />
    </UnitSystemProvider>
  )
}

function FleetSelectionContent({ project, plan, disabled, currentPlanLocked, onApply, onClose, preview }: FleetSelectionModalProps) {
  const store = usePlannerStore()
  const search = store.fleetSearch
  const { phase: runPhase, progress, result, chosenId, message: runMessage } = usePlanner((s) => s.fleetSearch)
  const m = useMeasurements()
  const locale = useLanguage()
  const names = useMemo(() => bodyNames(m), [m])
  const [{ form: startForm, issues }] = useState(() => initialForm(project))
  const [form, setForm] = useState<Form>(startForm)
  const [query, setQuery] = useState('')
  // The fold stays open while the objective is cost; otherwise it is the user's to open and close.
  const [ratesOpen, setRatesOpen] = useState(startForm.objective === 'cost')
  const [applying, setApplying] = useState(false)
  const [applyMessage, setApplyMessage] = useState<string | null>(null)
  const applyingNow = useRef(false)
  const phase: Phase = applying ? 'applying' : runPhase
  const message = applyMessage ?? runMessage
  const ids = { search: useId(), limit: useId(), currency: useId(), date: useId() }
  const saved = project.fleetComparison
  const savedMoney = (amount: number) => formatAmount(amount, saved?.currency ?? form.currency, locale)
  const money = (amount: number, currency: string) => formatAmount(amount, currency, locale)

  // The search lives in the store while the dialog is open; closing the dialog ends it.
  useEffect(() => {
    search.open()
    return () => search.close()
  }, [search])

  const discard = () => {
    setApplyMessage(null)
    search.discard()
  }

  const change = (next: Partial<Form>) => {
    discard()
    setForm((f) => ({ ...f, ...next }))
  }

  const rows = useMemo(() => rate_rows(project, form.presetIds, names), [project, form.presetIds, names])
  const usable = some_usable_rate(form.rates)
  // The names are searched in the interface language, so the list follows a language change.
  const matches = search_catalogue(query, 'all', (entry) => t(entry.equipment.name))
  const busy = phase === 'searching' || phase === 'applying'
  const formValid = form.presetIds.length > 0 && validLimit(form.maxVehicles) && form.rateDate !== ''
  const canStart = !disabled && !busy && formValid && (form.objective !== 'cost' || usable)
  const pinned = (project.fixedPlacements ?? []).length > 0

  const startSearch = () => {
    if (!canStart) return
    setApplyMessage(null)
    search.search({ presetIds: form.presetIds, maxVehicles: Number(form.maxVehicles), objective: form.objective, currency: form.currency, rateDate: form.rateDate, rates: rates_of(form.rates) })
  }

  const stopSearch = () => search.stop()

  const close = () => {
    if (applyingNow.current) return
    search.close()
    onClose()
  }

  const listed = result ? ranked_candidates(result) : []
  const best = result ? listed.find((c) => qualifies(c, result.options)) : undefined
  const chosen = listed.find((c) => c.id === chosenId)
  const lockedCurrent = chosen !== undefined && chosen.current && currentPlanLocked
  const canApply = !disabled && !busy && result !== null && chosen !== undefined && chosen.unplaced === 0 && chosen.vehicleCount <= result.options.maxVehicles && !lockedCurrent

  const apply = async () => {
    if (!canApply || applyingNow.current || !chosen || !result) return
    applyingNow.current = true
    setApplying(true)
    setApplyMessage(null)
    let applied = false
    try {
      applied = await onApply(chosen, result)
      if (!applied) setApplyMessage(FLEET.notApplied)
    } catch (error) {
      setApplyMessage(error instanceof Error && error.message !== '' ? error.message : FLEET.applyFailed)
    } finally {
      applyingNow.current = false
      setApplying(false)
    }
    if (applied) onClose()
  }

  const toggle = (entry: EquipmentPreset) => {
    const id = entry.equipment.preset
    const on = form.presetIds.includes(id)
    if (!on && form.presetIds.length >= FleetSearchLimits.maxSelectedPresets) return
    change({ presetIds: on ? form.presetIds.filter((x) => x !== id) : [...form.presetIds, id] })
  }

  const setRate = (key: string, text: string) => {
    const rates = { ...form.rates }
    Object.defineProperty(rates, key, { value: text, enumerable: true, writable: true, configurable: true })
    const next: Partial<Form> = { rates }
    if (form.objective === 'cost' && !some_usable_rate(rates)) next.objective = 'units'
    change(next)
  }

  const rateLabel = (key: string) => rows.find((r) => r.key === key)?.label ?? key
  const presetName = (id: string) => {
    const entry = find_preset(id)
    return entry ? names.name(entry.equipment) : id
  }

  return (
    <Dialog
      title={t(FLEET.title)}
      onClose={close}
      wide
      busy={busy}
      className="fleet-dialog"
      footer={
        <>
          <button type="button" className="button" onClick={close} disabled={phase === 'applying'}>
            {t(FLEET.keep)}
          </button>
          <button type="button" className="button button--primary" onClick={() => void apply()} disabled={!canApply}>
            {t(FLEET.apply)}
          </button>
        </>
      }
    >
      <div className="fleet-dialog__notes">
        <p>{t(FLEET.noteSingleType)}</p>
        <p>{t(FLEET.notePacked)}</p>
        <p>{t(FLEET.noteAxles)}</p>
        {pinned && <p>{t(FLEET.notePinned)}</p>}
      </div>

      {issues.length > 0 && (
        <div className="notice notice--warning fleet-dialog__review" role="status">
          <p>{t(FLEET.review)}</p>
          <ul>
            {issues.map((issue, i) => (
              <li key={i}>{issue_text(issue, t, savedMoney, rateLabel)}</li>
            ))}
          </ul>
          <p>{t(FLEET.reviewStays)}</p>
        </div>
      )}

      <fieldset className="fleet-dialog__group" disabled={disabled || phase === 'applying'}>
        <legend>{t(FLEET.group)}</legend>
        <div className="field">
          <span className="field__label">{t(FLEET.types)}</span>
          <label htmlFor={ids.search} className="field__hint">
            {t(FLEET.findType)}
          </label>
          <input id={ids.search} className="input" type="search" value={query} placeholder={t(FLEET.findPlaceholder)} onChange={(e) => setQuery(e.target.value)} />
          <p className="field__hint">{t(FLEET.chooseUpTo, { p0: FleetSearchLimits.maxSelectedPresets, p1: form.presetIds.length })}</p>
          {matches.length === 0 ? (
            <p className="field__hint">{t(FLEET.noneFound)}</p>
          ) : (
            <div className="fleet-dialog__types">
              {matches.map((entry) => {
                const id = entry.equipment.preset
                const on = form.presetIds.includes(id)
                return (
                  <label key={id} className="checkbox fleet-dialog__type">
                    <input type="checkbox" checked={on} disabled={!on && form.presetIds.length >= FleetSearchLimits.maxSelectedPresets} onChange={() => toggle(entry)} />
                    <span>
                      <span className="fleet-dialog__type-name">
                        {entry.category === 'road' ? <Truck size={14} aria-label={t(FLEET.road)} role="img" /> : <Ship size={14} aria-label={t(FLEET.sea)} role="img" />}
                        {names.name(entry.equipment)}
                      </span>
                      <span className="fleet-dialog__figures">{names.figures(entry.equipment)}</span>
                    </span>
                  </label>
                )
              })}
            </div>
          )}
        </div>

        <label className="field" htmlFor={ids.limit}>
          <span className="field__label">{t(FLEET.maxUnits)}</span>
          <input
            id={ids.limit}
            className="input fleet-dialog__number"
            type="number"
            min={1}
            max={FleetSearchLimits.maxVehicles}
            step={1}
            required
            value={form.maxVehicles}
            aria-invalid={!validLimit(form.maxVehicles)}
            onChange={(e) => change({ maxVehicles: e.target.value })}
          />
        </label>

        <fieldset className="fleet-dialog__objective">
          <legend>{t(FLEET.objective)}</legend>
          <label className="checkbox">
            <input type="radio" name="fleet-objective" checked={form.objective === 'units'} onChange={() => change({ objective: 'units' })} />
            <span>{t(FLEET.fewer)}</span>
          </label>
          {usable && (
            <label className="checkbox">
              <input type="radio" name="fleet-objective" checked={form.objective === 'cost'} onChange={() => change({ objective: 'cost' })} />
              <span>{t(FLEET.cheaper)}</span>
            </label>
          )}
        </fieldset>

        <details className="fleet-dialog__rates" open={ratesOpen || form.objective === 'cost'} onToggle={(e) => setRatesOpen(e.currentTarget.open)}>
          <summary>{t(FLEET.ratesFold)}</summary>
          <p className="field__hint">{t(FLEET.ratesNote)}</p>
          <div className="fleet-dialog__rate-grid">
            <label className="field" htmlFor={ids.currency}>
              <span className="field__label">{t(FLEET.currency)}</span>
              <select id={ids.currency} className="select" value={form.currency} onChange={(e) => change({ currency: e.target.value, rates: {}, objective: 'units' })}>
                {FLEET_CURRENCIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </label>
            <label className="field" htmlFor={ids.date}>
              <span className="field__label">{t(FLEET.rateDate)}</span>
              <input id={ids.date} className="input" type="date" required value={form.rateDate} aria-invalid={form.rateDate === ''} onChange={(e) => change({ rateDate: e.target.value })} />
            </label>
            {rows.map((row) => {
              const value = Object.hasOwn(form.rates, row.key) ? form.rates[row.key]! : ''
              const offer = value === '' ? legacy_offer(row.key, project, issues, saved?.currency, form.currency) : null
              return (
                <div key={row.key} className="field">
                  <label className="field__label" htmlFor={`${ids.currency}-${row.key}`}>
                    {t(FLEET.rateFor, { p0: row.label })}
                  </label>
                  <input id={`${ids.currency}-${row.key}`} className="input" type="number" min={0} max={FleetSearchLimits.maxUnitRateCents / 100} step={0.01} value={value} onChange={(e) => setRate(row.key, e.target.value)} />
                  {offer !== null && (
                    <button type="button" className="button button--small button--ghost" onClick={() => setRate(row.key, String(offer))}>
                      {t(FLEET.usePrevious, { p0: money(offer, form.currency) })}
                    </button>
                  )}
                </div>
              )
            })}
          </div>
          <p className="field__hint">{t(FLEET.currencyNote)}</p>
        </details>
      </fieldset>

      <div className="fleet-dialog__actions">
        {phase === 'searching' ? (
          <button type="button" className="button" onClick={stopSearch}>
            {t(FLEET.stop)}
          </button>
        ) : (
          <button type="button" className="button button--primary" onClick={startSearch} disabled={!canStart}>
            {t(FLEET.compare)}
          </button>
        )}
      </div>

      {phase === 'searching' && (
        <div className="fleet-dialog__progress">
          <progress aria-label={t(FLEET.progressLabel)} max={Math.max(1, progress.total)} value={Math.min(progress.attempts, Math.max(1, progress.total))} />
          <p>{t(FLEET.evaluatedOf, { p0: progress.attempts, p1: progress.total })}</p>
          <p className="field__hint">{t(FLEET.progressNote)}</p>
        </div>
      )}

      {message && (
        <p className="notice notice--info" role="status">
          {t(message)}
        </p>
      )}

      {result && (
        <section className="fleet-dialog__results" aria-label={t(FLEET.results)}>
          <h3>{t(FLEET.results)}</h3>
          <p>{t(FLEET.attempts, { p0: result.attempts, p1: seconds(result.duration, locale) })}</p>
          {result.limited && <p className="notice notice--warning">{t(FLEET.limited)}</p>}
          {result.options.objective === 'cost' && <p>{t(FLEET.costDated, { p0: result.options.rateDate })}</p>}
          {!best && <p>{t(result.options.objective === 'cost' ? FLEET.noBestCost : FLEET.noBestUnits)}</p>}
          <div className="fleet-dialog__cards" role="radiogroup" aria-label={t(FLEET.results)}>
            {listed.map((c) => (
              <button key={c.id} type="button" role="radio" aria-checked={c.id === chosenId} className="fleet-card" onClick={() => search.choose(c.id)}>
                <CardBadges kinds={badges(c, best, result.options)} />
                <span className="fleet-card__summary">{fleet_summary(c.project, names.name)}</span>
                <dl className="fleet-card__figures">
                  <div>
                    <dt>{t(FLEET.transport)}</dt>
                    <dd>{`${c.vehicleCount} ${t(FLEET.pcs)}`}</dd>
                  </div>
                  <div>
                    <dt>{t(FLEET.placed)}</dt>
                    <dd>{`${c.placed} / ${c.placed + c.unplaced}`}</dd>
                  </div>
                  <div>
                    <dt>{t(FLEET.fill)}</dt>
                    <dd>{percent(c.fill, locale)}</dd>
                  </div>
                  <div>
                    <dt>{t(FLEET.cost)}</dt>
                    <dd>{c.transportCost === null ? t(FLEET.costUnknown) : money(c.transportCost, result.options.currency)}</dd>
                  </div>
                </dl>
                <CurrentNote line={current_fleet_note(c, project, plan)} />
                {c.current && c.vehicleCount > result.options.maxVehicles && <span className="fleet-card__note">{t(FLEET.overLimit)}</span>}
                {c.unplaced > 0 && <span className="fleet-card__note">{t(FLEET.unplacedPreview, { p0: c.unplaced })}</span>}
              </button>
            ))}
          </div>
          {result.errors.length > 0 && <Reasons result={result} name={presetName} />}
        </section>
      )}

      {chosen && (
        <section className="fleet-dialog__preview" aria-label={t(FLEET.preview)}>
          <h3>{t(FLEET.preview)}</h3>
          <p className="field__hint">{t(FLEET.previewCheck)}</p>
          <p className="field__hint">{t(FLEET.previewApply)}</p>
          {lockedCurrent && <p className="notice notice--info">{t(FLEET.lockedCurrent)}</p>}
          {preview({ ...chosen.project, unitSystem: m.system }, chosen.plan)}
        </section>
      )}
    </Dialog>
  )
}

function CurrentNote({ line }: { line: ReturnType<typeof current_fleet_note> }) {
  return line ? <span className="fleet-card__note">{t(line.text, line.params)}</span> : null
}

function CardBadges({ kinds }: { kinds: ReturnType<typeof badges> }) {
  if (kinds.length === 0) return null
  return (
    <span className="fleet-card__badges">
      {kinds.map((b) => (
        <span key={b} className={`pill fleet-card__badge fleet-card__badge--${b}`}>
          {t(b === 'current' ? FLEET.badgeCurrent : b === 'best' ? FLEET.badgeBest : FLEET.badgeTradeOff)}
        </span>
      ))}
    </span>
  )
}

function Reasons({ result, name }: { result: FleetSearchResult; name: (presetId: string) => string }) {
  const { lines, more } = reason_lines(result.errors, t, name)
  return (
    <div className="fleet-dialog__reasons">
      <h4>{t(FLEET.why)}</h4>
      <ul>
        {lines.map((line, i) => (
          <li key={i}>{line}</li>
        ))}
      </ul>
      {more && <p className="field__hint">{more}</p>}
    </div>
  )
}
