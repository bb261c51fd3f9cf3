// The checks tab: what has been verified for the current plan and the shown container, and what still needs
// attention. Data and actions come in as props; the securing and unit-code panels are slots.
import { useMemo, type ReactNode } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import type { StoredPlanStatus } from '../../session/calculation/planStatus'
import { AxlePanel } from './AxlePanel'
import { BalancePanel } from './BalancePanel'
import { useFormats } from '../kit/measurements'
import { UnitSystemProvider } from '../kit/measurements'
import { QualityPanel } from './QualityPanel'
import { UnplacedList } from './UnplacedList'
import { CHECKS } from './texts'
import { check_rows, checks_attention, unplaced_groups, type CheckRow } from './view'
import './checks.css'

export interface ChecksTabProps {
  project: Project
  plan: Plan | undefined
  planStatus: StoredPlanStatus
  /** Index of the shown container. */
  container: number
  busy: boolean
  axleSearching: boolean
  canEdit: boolean
  onBalanceAxles: () => void
  onOpenCargo: (rowId: string) => void
  /** Opens the fleet search, offered beside units the plan shows the transport has no room for. */
  onFindTransport: () => void
  onOpenLink: (url: string) => void
  securingPanel?: ReactNode
  unitCodesPanel?: ReactNode
}

function Row({ row }: { row: CheckRow }) {
  return (
    <div className="checks-row" data-state={row.ok ? 'ok' : 'pending'}>
      <span className="checks-row__mark" aria-hidden="true">
        {row.ok ? '✓' : '!'}
      </span>
      <div>
        <div className="checks-row__title">{row.title}</div>
        <div className="checks-row__text">{row.text}</div>
      </div>
    </div>
  )
}

function ChecksTabContent(props: ChecksTabProps) {
  const f = useFormats()
  const { project, plan, planStatus } = props
  const current = planStatus === 'current' && plan !== undefined
  const rows = check_rows(f, project, plan, planStatus)
  // Reading a full floor takes a while on a large plan: it is read again only when the plan or project changes.
  const unplaced = useMemo(() => (current ? unplaced_groups(f, project, plan) : []), [current, f, project, plan])
  return (
    <div className="checks-tab">
      <header>
        <h2 className="checks-heading">{f.tr(CHECKS.heading)}</h2>
        <p className="checks-note">{f.tr(CHECKS.intro)}</p>
      </header>
      {rows.map((r) => (
        <Row key={r.title} row={r} />
      ))}
      {current && <QualityPanel project={project} plan={plan} />}
      <BalancePanel project={project} plan={current ? plan : undefined} container={props.container} onOpenLink={props.onOpenLink} />
      {props.securingPanel}
      <AxlePanel
        project={project}
        plan={plan}
        current={current}
        container={props.container}
        busy={props.busy}
        searching={props.axleSearching}
        canEdit={props.canEdit}
        onBalance={props.onBalanceAxles}
      />
      {props.unitCodesPanel}
      <Row row={{ ok: false, title: f.tr(CHECKS.strengthTitle), text: f.tr(CHECKS.strengthText) }} />
      <UnplacedList f={f} groups={unplaced} onOpenCargo={props.onOpenCargo} onFindTransport={props.onFindTransport} findDisabled={!props.canEdit || props.busy} />
      <p className="checks-note">{f.tr(CHECKS.note)}</p>
    </div>
  )
}

/** The tab's label, with a warning dot while units lack weight or the current plan leaves units unplaced. */
export function ChecksTabLabel({ project, plan, planStatus }: Pick<ChecksTabProps, 'project' | 'plan' | 'planStatus'>) {
  const f = useFormats()
  return (
    <span className="checks-tab-label">
      {f.tr(CHECKS.tab)}
      {checks_attention(project, plan, planStatus) && <span className="checks-tab-label__dot" aria-hidden="true" />}
    </span>
  )
}

export function ChecksTab(props: ChecksTabProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <ChecksTabContent {...props} />
    </UnitSystemProvider>
  )
}
