// The optimisation and axle balancing reviews: the current layout against a proposal, accepted or rejected
// through the calculation runs' functions passed in as callbacks.
import { useState, type ReactNode } from 'react'
import { container_balance } from '../../engine/core/containerBalance'
import type { Plan, Project } from '../../engine/core/model'
import { containerCount } from '../../engine/core/records'
import type { AxleOptimization } from '../../engine/solvers/axleBalance'
import type { OptimizationReply } from '../../engine/solvers/optimizer'
import { AxleTable } from './AxlePanel'
import { useFormats } from '../kit/measurements'
import { UnitSystemProvider } from '../kit/measurements'
import type { UnitSystem } from '../../engine/core/units'
import { Dialog } from '../kit/Dialog'
import { Figures } from './QualityPanel'
import { AXLES, REVIEW } from './texts'
import { axle_panel, height, load_drop, load_figures, placed_load, quality_figures } from './view'
import './checks.css'
import { Button } from '../kit/Button'

const RAISE_TOLERANCE = 0.001

function Progress({ attempts, duration, searching, onStop }: { attempts: number; duration: number; searching: boolean; onStop: () => void }) {
  const f = useFormats()
  return (
    <p className="checks-note" aria-live="polite">
      {f.tr(REVIEW.attempts)} {attempts} · {new Intl.NumberFormat(f.locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(duration / 1000)}
      {f.tr(REVIEW.seconds)}{' '}
      {searching && (
        <Button onClick={onStop}>
          {f.tr(REVIEW.stop)}
        </Button>
      )}
    </p>
  )
}

/** Centre-of-gravity height of the placed cargo of each container, in cm, or null. */
function heights(project: Project, plan: Plan): (number | null)[] {
  const count = Math.max(1, containerCount(project))
  return Array.from({ length: count }, (_, c) => container_balance(project, plan, c).cargoCenter?.z ?? null)
}

export interface OptimisationReviewProps {
  project: Project
  /** The stored plan when it is current. */
  plan: Plan | undefined
  reply: OptimizationReply
  attempts: number
  searching: boolean
  canEdit: boolean
  onAccept: (candidateId: string) => void
  onReject: () => void
  onStop: () => void
  /** The layout preview of a candidate's plan (the scene's side view or 2D plan). */
  preview?: (plan: Plan) => ReactNode
}

function OptimisationReviewContent(props: OptimisationReviewProps) {
  const f = useFormats()
  const { reply, project, plan } = props
  const offered = reply.candidates.filter((c) => c.title !== '' && c.id !== 'current')
  const [chosenId, setChosen] = useState(offered[0]?.id)
  const chosen = offered.find((c) => c.id === chosenId) ?? offered[0]
  const now = plan ? heights(project, plan) : []
  const next = chosen && plan ? heights(project, chosen.plan) : []
  const moreBlocked = chosen ? chosen.quality.loadingBlocked - reply.baseline.loadingBlocked : 0
  // More places can still mean less cargo: the weight and volume carried are shown beside the counts.
  const loadNow = plan ? placed_load(project, plan) : null
  const loadNext = chosen ? placed_load(project, chosen.plan) : null
  const drop = loadNow && loadNext ? load_drop(f, loadNow, loadNext) : null
  return (
    <Dialog
      className="checks-dialog"
      wide
      title={f.tr(REVIEW.title)}
      onClose={props.onReject}
      footer={
        <>
          <Button onClick={props.onReject}>
            {f.tr(REVIEW.keep)}
          </Button>
          {chosen && (
            <Button variant="primary" disabled={!props.canEdit} onClick={() => props.onAccept(chosen.id)}>
              {f.tr(REVIEW.apply)}
            </Button>
          )}
        </>
      }
    >
      <Progress attempts={Math.max(props.attempts, reply.attempts)} duration={reply.duration} searching={props.searching} onStop={props.onStop} />
      {chosen ? (
        <>
          <div role="group" className="checks-columns" style={{ display: 'flex', flexWrap: 'wrap' }}>
            {offered.map((c) => (
              <button key={c.id} type="button" className="checks-choice" aria-pressed={c.id === chosen.id} onClick={() => setChosen(c.id)}>
                {f.tr(c.title)}
              </button>
            ))}
          </div>
          <div className="checks-columns">
            <section aria-label={f.tr(REVIEW.now)}>
              <h3 className="checks-panel__heading">{f.tr(REVIEW.now)}</h3>
              <Figures figures={[...quality_figures(f, reply.baseline), ...(loadNow ? load_figures(f, loadNow) : [])]} />
            </section>
            <section aria-label={f.tr(REVIEW.proposed)}>
              <h3 className="checks-panel__heading">{f.tr(REVIEW.proposed)}</h3>
              <Figures figures={[...quality_figures(f, chosen.quality), ...(loadNext ? load_figures(f, loadNext) : [])]} />
            </section>
          </div>
          {plan && (
            <section>
              <h3 className="checks-panel__heading">{f.tr(REVIEW.heights)}</h3>
              <ul className="checks-notes">
                {now.map((h, c) => {
                  const p = next[c] ?? null
                  const raised = h !== null && p !== null && p - h > RAISE_TOLERANCE
                  return (
                    <li key={c} className={raised ? 'checks-raised' : undefined}>
                      {f.tr(REVIEW.container)} {c + 1}: {height(f, h)} → {height(f, p)}
                      {raised && ` ${f.tr(REVIEW.above)}`}
                    </li>
                  )
                })}
              </ul>
            </section>
          )}
          {drop && (
            <p className="checks-alert" role="alert">
              {drop}
            </p>
          )}
          {moreBlocked > 0 && (
            <p className="checks-alert" role="alert">
              {f.tr(REVIEW.blockedBefore)} {moreBlocked} {f.tr(REVIEW.blockedAfter, { p0: moreBlocked })}
            </p>
          )}
          {props.preview?.(chosen.plan)}
          <p className="checks-note">{f.tr(REVIEW.variants)}</p>
        </>
      ) : (
        !props.searching && <p className="checks-note">{f.tr(REVIEW.nothing)}</p>
      )}
    </Dialog>
  )
}

export interface AxleReviewProps {
  reply: AxleOptimization
  attempts: number
  searching: boolean
  canEdit: boolean
  onAccept: () => void
  onReject: () => void
  onStop: () => void
  preview?: (plan: Plan) => ReactNode
  /** The project's unit system; the loads are shown in it. */
  unitSystem?: UnitSystem
}

function AxleBalanceReviewContent(props: AxleReviewProps) {
  const f = useFormats()
  const { reply } = props
  const candidate = reply.candidates[0]
  const opts = { current: true, busy: false, canEdit: true }
  return (
    <Dialog
      className="checks-dialog"
      wide
      title={f.tr(REVIEW.axleTitle)}
      onClose={props.onReject}
      footer={
        <>
          <Button onClick={props.onReject}>
            {f.tr(REVIEW.keep)}
          </Button>
          {candidate && (
            <Button variant="primary" disabled={!props.canEdit} onClick={props.onAccept}>
              {f.tr(REVIEW.apply)}
            </Button>
          )}
        </>
      }
    >
      <Progress attempts={Math.max(props.attempts, reply.attempts)} duration={reply.duration} searching={props.searching} onStop={props.onStop} />
      {reply.reason && <p className="checks-note">{f.tr(reply.reason)}</p>}
      {candidate && (
        <>
          <div className="checks-columns">
            <section aria-label={f.tr(REVIEW.now)}>
              <h3 className="checks-panel__heading">{f.tr(REVIEW.now)}</h3>
              {reply.baseline.map((r) => (
                <AxleTable key={r.container} rows={axle_panel(f, r, opts).rows} />
              ))}
            </section>
            <section aria-label={f.tr(REVIEW.proposed)}>
              <h3 className="checks-panel__heading">{f.tr(REVIEW.proposed)}</h3>
              {candidate.axles.map((r) => (
                <AxleTable key={r.container} rows={axle_panel(f, r, opts).rows} />
              ))}
            </section>
          </div>
          {props.preview?.(candidate.plan)}
          <p className="checks-note">
            {f.tr(AXLES.title)}: {f.tr(candidate.title)}
          </p>
        </>
      )}
    </Dialog>
  )
}

export function OptimisationReview(props: OptimisationReviewProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <OptimisationReviewContent {...props} />
    </UnitSystemProvider>
  )
}

export function AxleBalanceReview(props: AxleReviewProps) {
  return (
    <UnitSystemProvider system={props.unitSystem ?? 'metric'}>
      <AxleBalanceReviewContent {...props} />
    </UnitSystemProvider>
  )
}
