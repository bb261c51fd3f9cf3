// The evaluated options of a fleet search: one card per candidate with its badges and figures, the choice
// among them, and why some types gave no option.
import type { Ref } from 'react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { FleetCandidate, FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { fleet_summary } from '../../engine/solvers/fleetSettings'
import type { Plan, Project } from '../../engine/core/model'
import { Notice } from '../kit/Notice'
import { badges, current_fleet_note, formatAmount, percent, preset_name, reason_lines, seconds, untried_line, type BodyNames } from './fleetDialogModel'
import { FLEET } from './fleetTexts'
import { FieldText } from '../kit/FieldText'

export interface FleetResultsProps {
  project: Project
  plan: Plan | undefined
  result: FleetSearchResult
  /** The candidates in ranking order. */
  listed: readonly FleetCandidate[]
  best: FleetCandidate | undefined
  chosenId: string | null
  names: BodyNames
  onChoose: (id: string) => void
  ref?: Ref<HTMLElement>
}

export function FleetResults({ project, plan, result, listed, best, chosenId, names, onChoose, ref }: FleetResultsProps) {
  const locale = useLanguage()
  const money = (amount: number) => formatAmount(amount, result.options.currency, locale)
  const untried = untried_line(result, (id) => preset_name(id, names))
  return (
    <section ref={ref} className="fleet-dialog__results" aria-label={t(FLEET.results)}>
      <h3>{t(FLEET.results)}</h3>
      <p>{t(FLEET.attempts, { p0: result.attempts, p1: seconds(result.duration, locale) })}</p>
      {result.limited && (
        <Notice tone="warning" className="fleet-dialog__limited">
          <p>{t(FLEET.limited)}</p>
          {untried && <p>{t(untried.text, untried.params)}</p>}
        </Notice>
      )}
      {result.options.objective === 'cost' && <p>{t(FLEET.costDated, { p0: result.options.rateDate })}</p>}
      {!best && <p>{t(result.options.objective === 'cost' ? FLEET.noBestCost : FLEET.noBestUnits)}</p>}
      <div className="fleet-dialog__cards" role="radiogroup" aria-label={t(FLEET.results)}>
        {listed.map((c) => {
          const note = current_fleet_note(c, project, plan)
          return (
            <button key={c.id} type="button" role="radio" aria-checked={c.id === chosenId} className="fleet-card" onClick={() => onChoose(c.id)}>
              <CardBadges kinds={badges(c, best, result.options)} />
              <span className="fleet-card__summary">{fleet_summary(c.project, names.name)}</span>
              <dl className="fleet-card__figures">
                <div>
                  <dt>{t(FLEET.transport)}</dt>
                  <dd>{t(FLEET.pcs, { p0: c.vehicleCount })}</dd>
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
                  <dd>{c.transportCost === null ? t(FLEET.costUnknown) : money(c.transportCost)}</dd>
                </div>
              </dl>
              {note && <span className="fleet-card__note">{t(note.text, note.params)}</span>}
              {c.current && c.vehicleCount > result.options.maxVehicles && <span className="fleet-card__note">{t(FLEET.overLimit)}</span>}
              {c.unplaced > 0 && <span className="fleet-card__note">{t(FLEET.unplacedPreview, { p0: c.unplaced })}</span>}
            </button>
          )
        })}
      </div>
      {result.errors.length > 0 && <Reasons result={result} names={names} />}
    </section>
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

function Reasons({ result, names }: { result: FleetSearchResult; names: BodyNames }) {
  const { lines, more } = reason_lines(result.errors, t, (presetId) => preset_name(presetId, names))
  return (
    <div className="fleet-dialog__reasons">
      <h4>{t(FLEET.why)}</h4>
      <ul>
        {lines.map((line, i) => (
          <li key={i}>{line}</li>
        ))}
      </ul>
      {more && <FieldText kind="hint">{more}</FieldText>}
    </div>
  )
}
