// The compact layout preview of the review, history and fleet dialogs: a container select, the container's
// centre of gravity, and a side view of the layer heights or the top view of the floor, which the page
// that places the preview draws (`topView`).
import { useMemo, useState, type ComponentType } from 'react'
import { container_figures, rowsById } from '../../engine/core/geometry'
import type { CargoRow, Equipment, Plan, Placement, Project } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import type { UnitSystem } from '../../engine/core/units'
import { t } from '../../engine/i18n'
import { Field } from '../kit/Field'
import { useMeasurements } from '../kit/measurements'
import { Segment, Segmented } from '../kit/Segmented'
import { Select } from '../kit/Select'
import { PREVIEW } from './texts'
import './checks.css'

/** What the top view of one container draws: no selection, labels or centre. */
export interface TopViewProps {
  equipment: Equipment
  cargo: readonly CargoRow[]
  placements: readonly Placement[]
  unitSystem: UnitSystem
}

export interface LayoutPreviewProps {
  project: Project
  plan?: Plan | undefined
  topView: ComponentType<TopViewProps>
}

/** Far wall to near wall, then lowest first, so nearer and higher units are drawn over the others. */
function side_draw_order(placements: readonly Placement[]): Placement[] {
  return [...placements].sort((a, b) => b.y + b.width - (a.y + a.width) || a.z - b.z)
}

export function LayoutPreview({ project, plan, topView: TopView }: LayoutPreviewProps) {
  const m = useMeasurements(project.unitSystem)
  const [chosen, setChosen] = useState(0)
  const [view, setView] = useState<'side' | 'top'>('side')
  const count = project.equipment.count
  const container = Math.min(chosen, count - 1)
  const body = container_body(project, container)
  const placements = useMemo(() => (plan ? plan.placements.filter((p) => p.container === container) : []), [plan, container])

  return (
    <div className="layout-preview">
      <Field label={t(PREVIEW.container)} className="layout-preview__container">
        <Select value={container} onChange={(e) => setChosen(Number(e.target.value))}>
          {Array.from({ length: count }, (_, i) => (
            <option key={i} value={i}>
              {`${i + 1} · ${t(container_body(project, i).name)}`}
            </option>
          ))}
        </Select>
      </Field>
      {plan ? (
        <>
          <CenterLine project={project} placements={placements} container={container} />
          <Segmented role="radiogroup" label={t(PREVIEW.view)} className="layout-preview__views">
            {(['side', 'top'] as const).map((v) => (
              <Segment key={v} role="radio" aria-checked={view === v} onClick={() => setView(v)}>
                {t(v === 'side' ? PREVIEW.side : PREVIEW.top)}
              </Segment>
            ))}
          </Segmented>
          {view === 'side' ? (
            <SideView project={project} placements={placements} container={container} />
          ) : (
            <div className="layout-preview__top">
              <TopView equipment={body} cargo={project.cargo} placements={placements} unitSystem={m.system} />
            </div>
          )}
        </>
      ) : (
        <p className="layout-preview__note">{t(PREVIEW.noPlan)}</p>
      )}
    </div>
  )
}

function CenterLine({ project, placements, container }: { project: Project; placements: Placement[]; container: number }) {
  const m = useMeasurements(project.unitSystem)
  const center = container_figures(project, placements, container).center
  if (!center) return <p className="layout-preview__note">{t(PREVIEW.noCenter)}</p>
  return <p className="layout-preview__note">{m.text(PREVIEW.center, { p0: m.n(center.x), p1: m.n(center.y), p2: m.n(center.z) })}</p>
}

function SideView({ project, placements, container }: { project: Project; placements: Placement[]; container: number }) {
  const m = useMeasurements(project.unitSystem)
  const body = container_body(project, container)
  const rows = useMemo(() => rowsById(project.cargo), [project.cargo])
  const ordered = useMemo(() => side_draw_order(placements), [placements])
  const L = body.length
  const H = body.height
  const unit = m.u('length')
  return (
    <svg className="layout-preview__side" role="img" aria-label={t(PREVIEW.sideDrawing)} viewBox={`-20 -20 ${L + 110} ${H + 70}`} preserveAspectRatio="xMidYMid meet">
      <rect x={0} y={0} width={L} height={H} className="layout-preview__outline" />
      {ordered.map((p) => {
        const row = rows.get(p.cargoId)
        if (!row) return null
        const top = H - p.z - p.height
        const lyingAcross = row.shape === 'cylinder' && p.cylinderAxis === 'y'
        return (
          <g key={p.unitId} className="layout-preview__unit" data-unit={p.unitId}>
            <title>{t(PREVIEW.unitTooltip, { p0: row.name, p1: p.instance, p2: m.n(p.z, 'length', 1), p3: unit })}</title>
            {lyingAcross ? (
              <circle cx={p.x + p.length / 2} cy={top + p.height / 2} r={Math.max(0.1, Math.min(p.length, p.height) / 2 - 0.5)} fill={row.color} className="layout-preview__shape" />
            ) : (
              <rect x={p.x + 0.5} y={top + 0.5} width={Math.max(0.1, p.length - 1)} height={Math.max(0.1, p.height - 1)} fill={row.color} className="layout-preview__shape" />
            )}
          </g>
        )
      })}
      <text x={L / 2} y={H + 34} textAnchor="middle" className="layout-preview__dimension">
        {`${t(PREVIEW.floorOnly)} · ${m.n(L, 'length', 1)} ${unit}`}
      </text>
      <text x={L + 40} y={H / 2} textAnchor="middle" className="layout-preview__dimension" transform={`rotate(90 ${L + 40} ${H / 2})`}>
        {`${m.n(H, 'length', 1)} ${unit}`}
      </text>
    </svg>
  )
}
