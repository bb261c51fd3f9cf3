// The fleet selection dialog: the comparison options restored from the project, the search in its own
// worker under a watchdog, the ranked candidates with their badges and reasons, the preview of the chosen
// one, and the hand-over of that candidate to the shell, which checks and commits it.

import { Ship, Truck } from 'lucide-react'
import { useEffect, useId, useMemo, useRef, useState } from 'react'
import { find_preset, search_catalogue, type EquipmentPreset } from '../../engine/core/catalogue'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { Equipment, FleetOptions, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import { check_fleet_options, FLEET_CURRENCIES, FleetSearchLimits, type FleetCandidate, type FleetSearchResult } from '../../engine/solvers/fleetOptions'
import type { FleetSearchProgress } from '../../engine/solvers/fleetSearch'
import { default_fleet_presets, fleet_summary, load_fleet_settings, type FleetSettingsIssue } from '../../engine/solvers/fleetSettings'
import type { PackingWorker } from '../../session/calculation/host'
import { start_fleet_search, type FleetAnswer, type FleetSearchRun } from '../../session/workers/fleetClient'
import { QualityPanel } from '../checks/QualityPanel'
import { Dialog } from '../kit/Dialog'
import { useMeasurements, type Measurements } from '../kit/measurements'
import {
  badges,
  formatAmount,
  issue_text,
  legacy_offer,
  percent,
  preselected,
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
import { LayoutPreview } from './LayoutPreview'
import './fleet.css'

export interface FleetSelectionModalProps {
  project: Project
  /** Editing is not allowed now: no search start, no option change, no apply. */
  disabled: boolean
  /** The project's plan is current: the current fleet can be compared but not applied. */
  currentPlanLocked: boolean
  /** Called before each worker start; the shell takes a fresh snapshot and may throw a source text. */
  onSearchStart: () => void
  onApply: (candidate: FleetCandidate, result: FleetSearchResult) => Promise<boolean>
  onClose: () => void
  /** The worker of one search; the real module worker unless a test replaces it. */
  createWorker?: () => PackingWorker
}

/** The watchdog waits 5 s past the search's own budget, since a started solver run is never cut. */
export const FLEET_WATCHDOG_MS = FleetSearchLimits.maxTimeMs + 5000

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

export function FleetSelectionModal({ project, disabled, currentPlanLocked, onSearchStart, onApply, onClose, createWorker }: FleetSelectionModalProps) {
  const m = useMeasurements(project.unitSystem)
  const locale = useLanguage()
  const names = useMemo(() => bodyNames(m), [m])
  const [{ form: startForm, issues }] = useState(() => initialForm(project))
  const [form, setForm] = useState<Form>(startForm)
  const [query, setQuery] = useState('')
  // The fold stays open while the objective is cost; otherwise it is the user's to open and close.
  const [ratesOpen, setRatesOpen] = useState(startForm.objective === 'cost')
  const [phase, setPhase] = useState<Phase>('idle')
  const [progress, setProgress] = useState<FleetSearchProgress>({ attempts: 0, total: FleetSearchLimits.maxAttempts })
  const [result, setResult] = useState<FleetSearchResult | null>(null)
  const [chosenId, setChosenId] = useState<string | null>(null)
  const [message, setMessage] = useState<string | null>(null)
  const run = useRef<{ search: FleetSearchRun; watchdog: ReturnType<typeof setTimeout> } | null>(null)
  const generation = useRef(0)
  const applying = useRef(false)
  const shown = useRef({ id: project.id, fingerprint: plan_fingerprint(project) })
  const ids = { search: useId(), limit: useId(), currency: useId(), date: useId() }
  const saved = project.fleetComparison
  const savedMoney = (amount: number) => formatAmount(amount, saved?.currency ?? form.currency, locale)
  const money = (amount: number, currency: string) => formatAmount(amount, currency, locale)

  const endSearch = () => {
    const current = run.current
    run.current = null
    generation.current++
    if (!current) return
    current.search.stop()
    clearTimeout(current.watchdog)
  }

  const discard = () => {
    endSearch()
    setResult(null)
    setChosenId(null)
    setMessage(null)
    if (phase === 'searching' || phase === 'results') setPhase('idle')
  }

  useEffect(() => endSearch, [])

  // The shown project changed under the dialog: its search and result no longer describe it.
  const fingerprint = plan_fingerprint(project)
  useEffect(() => {
    if (shown.current.id === project.id && shown.current.fingerprint === fingerprint) return
    shown.current = { id: project.id, fingerprint }
    endSearch()
    setResult(null)
    setChosenId(null)
    if (!applying.current) {
      setPhase('idle')
      setMessage(FLEET.dataChanged)
    }
  }, [project.id, fingerprint])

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
    let options: FleetOptions
    try {
      options = check_fleet_options(project, { presetIds: form.presetIds, maxVehicles: Number(form.maxVehicles), objective: form.objective, currency: form.currency, rateDate: form.rateDate, rates: rates_of(form.rates) })
    } catch (error) {
      setMessage(error instanceof Error && error.message !== '' ? error.message : FLEET.checkSettings)
      return
    }
    discard()
    setProgress({ attempts: 0, total: FleetSearchLimits.maxAttempts })
    const copy = structuredClone(project)
    const copyFingerprint = plan_fingerprint(copy)
    const mine = ++generation.current
    const live = () => generation.current === mine && shown.current.id === copy.id && shown.current.fingerprint === copyFingerprint
    const answer = (a: FleetAnswer) => {
      if (!live()) return
      endSearch()
      if ('error' in a) return finish(a.error)
      if ('failed' in a || a.result.fingerprint !== copyFingerprint || !Array.isArray(a.result.candidates)) return finish(FLEET.incomplete)
      setResult(a.result)
      setChosenId(preselected(a.result)?.id ?? null)
      setPhase('results')
    }
    const finish = (text: string) => {
      setMessage(text)
      setPhase('idle')
    }
    try {
      onSearchStart()
      const search = start_fleet_search({ project: copy, options }, { onProgress: (p) => live() && setProgress(p), onAnswer: answer }, createWorker)
      const watchdog = setTimeout(() => {
        if (!live()) return
        endSearch()
        finish(FLEET.timeout)
      }, FLEET_WATCHDOG_MS)
      run.current = { search, watchdog }
      setPhase('searching')
    } catch {
      generation.current++
      finish(FLEET.startFailed)
    }
  }

  const stopSearch = () => {
    endSearch()
    setMessage(FLEET.cancelled)
    setPhase('idle')
  }

  const close = () => {
    if (applying.current) return
    endSearch()
    onClose()
  }

  const listed = result ? ranked_candidates(result) : []
  const best = result ? listed.find((c) => qualifies(c, result.options)) : undefined
  const chosen = listed.find((c) => c.id === chosenId)
  const lockedCurrent = chosen !== undefined && chosen.current && currentPlanLocked
  const canApply = !disabled && !busy && result !== null && chosen !== undefined && chosen.unplaced === 0 && chosen.vehicleCount <= result.options.maxVehicles && !lockedCurrent

  const apply = async () => {
    if (!canApply || applying.current || !chosen || !result) return
    applying.current = true
    setPhase('applying')
    let applied = false
    try {
      applied = await onApply(chosen, result)
      if (!applied) setMessage(FLEET.notApplied)
    } catch (error) {
      setMessage(error instanceof Error && error.message !== '' ? error.message : FLEET.applyFailed)
    } finally {
      applying.current = false
      setPhase('results')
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
              <button key={c.id} type="button" role="radio" aria-checked={c.id === chosenId} className="fleet-card" onClick={() => setChosenId(c.id)}>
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
          <LayoutPreview project={{ ...chosen.project, unitSystem: m.system }} plan={chosen.plan} />
          <QualityPanel project={chosen.project} plan={chosen.plan} />
        </section>
      )}
    </Dialog>
  )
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
