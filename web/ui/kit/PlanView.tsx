// The 2D top view of one container: the floor with a 25 cm grid, every drawn unit from the lowest
// up (so upper units cover lower ones), pallet contents, step labels and the centre of gravity. A plain
// picture of a plan with no store behind it, shared by the plan card, the 3D fallback and the layout previews.

import { useMemo, useRef } from 'react'
import type { CargoRow, Equipment, Placement, Vec3 } from '../../engine/core/model'
import { pallet_interior_boxes } from '../../engine/core/pallet'
import type { UnitSystem } from '../../engine/core/units'
import { t } from '../../engine/i18n'
import { useMeasurements } from './measurements'
import './planView.css'

const PLAN_GRID_CM = 25
const CLICK_SLOP_PX = 3

export interface PlanViewProps {
  equipment: Equipment
  cargo: readonly CargoRow[]
  placements: readonly Placement[]
  selected: string | null
  selectedCargo?: string | null
  onSelect: (placement: Placement | null) => void
  labels: boolean
  unitSystem?: UnitSystem
  /** The drawn units' centre of gravity (container frame, cm), or null when it is not known. */
  center?: Vec3 | null
}

/** Lowest first; a stable sort keeps the stored order among units at one height. */
function plan_draw_order<T extends { z: number }>(boxes: readonly T[]): T[] {
  return [...boxes].sort((a, b) => a.z - b.z)
}

export function PlanView({ equipment: body, cargo, placements, selected, onSelect, labels, unitSystem, center }: PlanViewProps) {
  const m = useMeasurements(unitSystem)
  const rows = useMemo(() => new Map(cargo.map((r, i) => [r.id, { row: r, position: i + 1 }] as const)), [cargo])
  const ordered = useMemo(() => plan_draw_order(placements), [placements])
  const down = useRef<{ x: number; y: number } | null>(null)
  const L = body.length
  const W = body.width
  const lengthUnit = m.u('length')

  const tooltip = (p: Placement, row: CargoRow, position: number) =>
    t('Позиция {p0} · {p1} · место {p2} · {p3} · ось {p4} · высота от пола {p5} {p6}', {
      p0: position,
      p1: row.name,
      p2: p.instance,
      p3: row.weight === null ? t('вес неизвестен') : m.text('{p0} кг', { p0: m.n(row.weight, 'mass', 1) }),
      p4: row.shape === 'cylinder' ? (p.cylinderAxis ?? 'z') : '—',
      p5: m.n(p.z, 'length', 1),
      p6: lengthUnit,
    })

  const clicked = (e: React.MouseEvent) => {
    const start = down.current
    return start !== null && Math.hypot(e.clientX - start.x, e.clientY - start.y) <= CLICK_SLOP_PX
  }

  return (
    <svg
      className="plan-view"
      role="img"
      aria-label={t('План сверху')}
      viewBox={`-40 -60 ${L + 100} ${W + 130}`}
      preserveAspectRatio="xMidYMid meet"
      onPointerDown={(e) => {
        down.current = { x: e.clientX, y: e.clientY }
      }}
    >
      <defs>
        <pattern id="plan-grid" width={PLAN_GRID_CM} height={PLAN_GRID_CM} patternUnits="userSpaceOnUse">
          <path d={`M ${PLAN_GRID_CM} 0 L 0 0 0 ${PLAN_GRID_CM}`} className="plan-view__grid-line" />
        </pattern>
      </defs>
      <rect x={0} y={0} width={L} height={W} className="plan-view__floor" />
      <rect x={0} y={0} width={L} height={W} fill="url(#plan-grid)" />
      <rect x={0} y={0} width={L} height={W} className="plan-view__outline" />
      <text x={L / 2} y={-22} className="plan-view__dimension" textAnchor="middle">
        {m.text('{p0} см', { p0: m.n(L, 'length', 1) })}
      </text>
      <text x={L + 34} y={W / 2} className="plan-view__dimension" textAnchor="middle" transform={`rotate(90 ${L + 34} ${W / 2})`}>
        {m.text('{p0} см · двери', { p0: m.n(W, 'length', 1) })}
      </text>
      <line x1={L} y1={0} x2={L} y2={W} className="plan-view__door" />

      {ordered.map((p) => {
        const entry = rows.get(p.cargoId)
        if (!entry) return null
        const { row, position } = entry
        const isSelected = p.unitId === selected
        const dimmed = selected !== null && !isSelected
        const standing = row.shape === 'cylinder' && (p.cylinderAxis ?? 'z') === 'z'
        const parts = row.pallet ? plan_draw_order(pallet_interior_boxes(row, p).map((part) => ({ part, z: part.box.z }))) : []
        const fontSize = Math.min(15, p.length / 4)
        return (
          <g
            key={p.unitId}
            className={`plan-view__unit${isSelected ? ' plan-view__unit--selected' : ''}`}
            opacity={dimmed ? 0.3 : 1}
            data-unit={p.unitId}
            onClick={(e) => {
              if (clicked(e)) onSelect(p)
            }}
          >
            <title>{tooltip(p, row, position)}</title>
            {standing ? (
              <circle cx={p.x + p.length / 2} cy={p.y + p.width / 2} r={Math.max(0.1, p.length / 2 - 0.5)} fill={row.color} className="plan-view__shape" />
            ) : (
              <rect x={p.x + 0.5} y={p.y + 0.5} width={Math.max(0.1, p.length - 1)} height={Math.max(0.1, p.width - 1)} rx={2} fill={row.color} className="plan-view__shape" />
            )}
            {parts.map(({ part }, i) => (
              <rect
                key={i}
                x={part.box.x + 0.4}
                y={part.box.y + 0.4}
                width={Math.max(0.1, part.box.length - 0.8)}
                height={Math.max(0.1, part.box.width - 0.8)}
                {...(part.kind === 'deck' ? { className: 'plan-view__pallet-part plan-view__pallet-deck' } : { className: 'plan-view__pallet-part', fill: part.colour })}
              />
            ))}
            {labels && (
              <text x={p.x + p.length / 2} y={p.y + p.width / 2} fontSize={fontSize} className="plan-view__label" textAnchor="middle" dominantBaseline="central">
                #{p.step}
              </text>
            )}
          </g>
        )
      })}

      {center && (
        <g className="plan-view__cg">
          <title>{t('Центр тяжести и фактическая опора; крест отмечает центр пола контейнера')}</title>
          <path d={`M ${L / 2 - 12} ${W / 2} H ${L / 2 + 12} M ${L / 2} ${W / 2 - 12} V ${W / 2 + 12}`} className="plan-view__cross" />
          <line x1={center.x} y1={center.y} x2={L / 2} y2={W / 2} className="plan-view__cg-line" />
          <circle cx={center.x} cy={center.y} r={7} className="plan-view__cg-dot" />
          <text x={center.x + 11} y={center.y - 9} className="plan-view__cg-text">
            CG
          </text>
        </g>
      )}
    </svg>
  )
}
