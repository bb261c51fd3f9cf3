// The fleet selection dialog: the comparison options restored from the project, the store's fleet search
// (its own worker under a watchdog), the ranked candidates with their badges and reasons, the preview of the
// chosen one, and the hand-over of that candidate to the shell, which checks and commits it.
import { useEffect, useId, useMemo, useRef, useState, type ReactNode } from 'react'
import type { Equipment, Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { FleetCandidate, FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { qualifies } from '../../session/fleet/fleetSearchRun'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { UnitSystemProvider, useMeasurements, type Measurements } from '../kit/measurements'
import { Notice } from '../kit/Notice'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { apply_block, formatAmount, issue_text, preset_name, ranked_candidates, rate_rows, type BodyNames } from './fleetDialogModel'
import { form_ready, initial_form, search_options, type FleetForm } from './fleetForm'
import { FleetOptionsForm } from './FleetOptionsForm'
import { FleetResults } from './FleetResults'
import { FLEET } from './fleetTexts'
import { useFleetApply } from './useFleetApply'
import './fleet.css'
import { FieldText } from '../kit/FieldText'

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

function bodyNames(m: Measurements): BodyNames {
  return {
    name: (body: Equipment) => t(body.name),
    figures: (body: Equipment) => `${m.n(body.length, 'length', 1)} × ${m.n(body.width, 'length', 1)} × ${m.n(body.height, 'length', 1)} ${m.u('length')} · ${m.n(body.payload, 'mass', 0)} ${m.u('mass')}`,
  }
}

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
  const search = store.fleet.search
  const { phase: runPhase, progress, result, chosenId, message: runMessage } = usePlanner((s) => s.fleet)
  const m = useMeasurements()
  const locale = useLanguage()
  const names = useMemo(() => bodyNames(m), [m])
  const [{ form: startForm, issues }] = useState(() => initial_form(project, new Date()))
  const [form, setForm] = useState<FleetForm>(startForm)
  const applying = useFleetApply(onApply, onClose)
  const phase = applying.applying ? 'applying' : runPhase
  const message = applying.message ?? runMessage
  const busy = phase === 'searching' || phase === 'applying'
  const rows = useMemo(() => rate_rows(project, form.presetIds, names), [project, form.presetIds, names])

  // The search lives in the store while the dialog is open; closing the dialog ends it.
  useEffect(() => {
    search.open()
    return () => search.close()
  }, [search])

  // The options fill the dialog's first screen, so a result that arrives is brought into view.
  const resultsRef = useRef<HTMLElement>(null)
  useEffect(() => {
    if (result) resultsRef.current?.scrollIntoView({ block: 'start' })
  }, [result])
  const reasonId = useId()

  const change = (next: Partial<FleetForm>) => {
    applying.clearMessage()
    search.discard()
    setForm((f) => ({ ...f, ...next }))
  }

  const canStart = !disabled && !busy && form_ready(form)
  const startSearch = () => {
    if (!canStart) return
    applying.clearMessage()
    search.search(search_options(form))
  }

  const close = () => {
    if (applying.isApplying()) return
    search.close()
    onClose()
  }

  const listed = result ? ranked_candidates(result) : []
  const best = result ? listed.find((c) => qualifies(c, result.options)) : undefined
  const chosen = listed.find((c) => c.id === chosenId)
  const lockedCurrent = chosen !== undefined && chosen.current && currentPlanLocked
  const canApply = !disabled && !busy && result !== null && chosen !== undefined && chosen.unplaced === 0 && chosen.vehicleCount <= result.options.maxVehicles && !lockedCurrent
  const apply = () => {
    if (canApply && chosen && result) void applying.apply(chosen, result)
  }
  const blocked = canApply ? [] : apply_block({ disabled, busy, result, chosen, best, lockedCurrent }, (id) => preset_name(id, names))

  const savedMoney = (amount: number) => formatAmount(amount, project.fleetComparison?.currency ?? form.currency, locale)
  const rateLabel = (key: string) => rows.find((r) => r.key === key)?.label ?? key

  return (
    <Dialog
      title={t(FLEET.title)}
      onClose={close}
      wide
      busy={busy}
      className="fleet-dialog"
      footer={
        <>
          {blocked.length > 0 && (
            <p id={reasonId} className="fleet-dialog__apply-reason" role="status">
              {blocked.map((line) => t(line.text, line.params)).join(' ')}
            </p>
          )}
          <Button onClick={close} disabled={phase === 'applying'}>
            {t(FLEET.keep)}
          </Button>
          <Button variant="primary" onClick={apply} disabled={!canApply} aria-describedby={blocked.length > 0 ? reasonId : undefined}>
            {t(FLEET.apply)}
          </Button>
        </>
      }
    >
      <div className="fleet-dialog__notes">
        <p>{t(FLEET.noteSingleType)}</p>
        <p>{t(FLEET.notePacked)}</p>
        <p>{t(FLEET.noteAxles)}</p>
        {(project.fixedPlacements ?? []).length > 0 && <p>{t(FLEET.notePinned)}</p>}
      </div>

      {issues.length > 0 && (
        <Notice tone="warning" className="fleet-dialog__review" role="status">
          <p>{t(FLEET.review)}</p>
          <ul>
            {issues.map((issue, i) => (
              <li key={i}>{issue_text(issue, t, savedMoney, rateLabel)}</li>
            ))}
          </ul>
          <p>{t(FLEET.reviewStays)}</p>
        </Notice>
      )}

      <FleetOptionsForm project={project} form={form} rows={rows} issues={issues} names={names} disabled={disabled || phase === 'applying'} onChange={change} />

      <div className="fleet-dialog__actions">
        {phase === 'searching' ? (
          <Button onClick={() => search.stop()}>{t(FLEET.stop)}</Button>
        ) : (
          <Button variant="primary" onClick={startSearch} disabled={!canStart}>
            {t(FLEET.compare)}
          </Button>
        )}
      </div>

      {phase === 'searching' && (
        <div className="fleet-dialog__progress">
          <progress aria-label={t(FLEET.progressLabel)} max={Math.max(1, progress.total)} value={Math.min(progress.attempts, Math.max(1, progress.total))} />
          <p>{t(FLEET.evaluatedOf, { p0: progress.attempts, p1: progress.total })}</p>
          <FieldText kind="hint">{t(FLEET.progressNote)}</FieldText>
        </div>
      )}

      {message && (
        <Notice as="p" tone="info" role="status">
          {t(message)}
        </Notice>
      )}

      {result && (
        <FleetResults ref={resultsRef} project={project} plan={plan} result={result} listed={listed} best={best} chosenId={chosenId} names={names} onChoose={(id) => search.choose(id)} />
      )}

      {chosen && (
        <section className="fleet-dialog__preview" aria-label={t(FLEET.preview)}>
          <h3>{t(FLEET.preview)}</h3>
          <FieldText kind="hint">{t(FLEET.previewCheck)}</FieldText>
          <FieldText kind="hint">{t(FLEET.previewApply)}</FieldText>
          {preview({ ...chosen.project, unitSystem: m.system }, chosen.plan)}
        </section>
      )}
    </Dialog>
  )
}
