// Axle loads of the shown container from the current plan, with the start of the axle balancing search.
import { axle_loads } from '../../engine/core/axleLoads'
import type { Plan, Project } from '../../engine/core/model'
import { useFormats } from '../kit/measurements'
import { AXLES } from './texts'
import { axle_panel, type AxleTableRow } from './view'
import { Button } from '../kit/Button'
import { Table, TableHead } from '../kit/Table'

export interface AxlePanelProps {
  project: Project
  plan: Plan | undefined
  current: boolean
  container: number
  busy: boolean
  searching: boolean
  canEdit: boolean
  onBalance: () => void
}

export function AxleTable({ rows }: { rows: AxleTableRow[] }) {
  const f = useFormats()
  return (
    <Table className="checks-table">
      <TableHead columns={AXLES.columns.map((c) => f.tr(c))} />
      <tbody>
        {rows.map((r) => (
          <tr key={r.label} data-status={r.status}>
            <th scope="row">{r.label}</th>
            <td>{r.load}</td>
            <td>{r.limit}</td>
            <td>{r.reserve}</td>
            <td className="checks-status">{r.statusText}</td>
          </tr>
        ))}
      </tbody>
    </Table>
  )
}

export function AxlePanel(props: AxlePanelProps) {
  const f = useFormats()
  const report = axle_loads(props.project, props.current ? props.plan : undefined, props.container)
  const view = axle_panel(f, report, props)
  return (
    <section className="checks-panel" aria-label={f.tr(AXLES.title)} data-status={report.status}>
      <h3 className="checks-panel__title">
        {f.tr(AXLES.title)} <span className="checks-panel__sub">{f.tr(AXLES.vehicle, { p0: props.container + 1 })}</span>
      </h3>
      {view.reason && <p className="checks-status-line">{view.reason}</p>}
      {view.rows.length > 0 && <AxleTable rows={view.rows} />}
      {view.warnings.length > 0 && (
        <ul className="checks-notes">
          {view.warnings.map((w) => (
            <li key={w}>{w}</li>
          ))}
        </ul>
      )}
      <div>
        <Button disabled={!view.balanceEnabled} onClick={props.onBalance}>
          {f.tr(props.searching ? AXLES.searching : AXLES.balance)}
        </Button>
      </div>
    </section>
  )
}
