// The open proposal: its change lines, the figures before and after, and Apply / Discard.
import { t } from '../../../engine/i18n'
import type { PlanQuality } from '../../../engine/solvers/planQuality'
import type { Draft } from '../../../engine/workspace/personalAiConversations'
import { Button } from '../../kit/Button'
import { useMeasurements, type Measurements } from '../../kit/measurements'
import { Table } from '../../kit/Table'
import { TEXTS } from './texts'

type Row = { label: string; value(q: PlanQuality, m: Measurements): string }

const dash = '—'
const ROWS: Row[] = [
  { label: TEXTS.placed, value: (q) => String(q.placed) },
  { label: TEXTS.unplaced, value: (q) => String(q.unplaced) },
  { label: TEXTS.centerHeight, value: (q, m) => (q.centerHeight === null ? dash : `${m.n(q.centerHeight)} ${m.u()}`) },
  { label: TEXTS.freeFloor, value: (q, m) => `${m.n(q.freeFloor, 'floorArea')} ${m.u('floorArea')}` },
  { label: TEXTS.largestFloor, value: (q, m) => `${m.n(q.largestFloorRectangle, 'floorArea')} ${m.u('floorArea')}` },
  { label: TEXTS.loadingBlocked, value: (q) => String(q.loadingBlocked) },
  { label: TEXTS.issues, value: (q) => String(q.issues.length) },
]

export function CandidateCard({ draft, busy, onApply, onDiscard }: { draft: Draft; busy: boolean; onApply(): void; onDiscard(): void }) {
  const m = useMeasurements()
  const { candidate } = draft
  return (
    <section className="assistant-candidate" aria-label={t(TEXTS.candidate)}>
      <h3 className="assistant-candidate__title">{t(TEXTS.candidate)}</h3>
      <ul className="assistant-candidate__changes">
        {candidate.changes.map((line, i) => (
          <li key={i}>{line}</li>
        ))}
      </ul>
      <Table className="assistant-candidate__figures">
        <thead>
          <tr>
            <th scope="col">{t(TEXTS.figure)}</th>
            <th scope="col">{t(TEXTS.before)}</th>
            <th scope="col">{t(TEXTS.after)}</th>
          </tr>
        </thead>
        <tbody>
          {ROWS.map((row) => (
            <tr key={row.label}>
              <th scope="row">{t(row.label)}</th>
              <td>{row.value(candidate.before, m)}</td>
              <td>{row.value(candidate.after, m)}</td>
            </tr>
          ))}
        </tbody>
      </Table>
      <div className="assistant-candidate__actions">
        <Button variant="primary" disabled={busy} onClick={onApply}>
          {t(TEXTS.apply)}
        </Button>
        <Button disabled={busy} onClick={onDiscard}>
          {t(TEXTS.discard)}
        </Button>
      </div>
    </section>
  )
}
