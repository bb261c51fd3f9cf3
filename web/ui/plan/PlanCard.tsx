// The plan card: one container of the current plan in 3D or from above, its tabs and view controls,
// the overlay while the plan is not current, the container's figures and the loading playback. It lays
// out its parts (header, tabs, stage, figures, loading order) and holds what they share. Everything it
// shows comes in through its properties, the shown step and the playback too; it keeps only the passing
// camera state (zoom, the latest request to the scene), which outlives the editor's turn on the stage.

import { Suspense, useEffect, useMemo, useState, type ReactNode } from 'react'
import { container_figures } from '../../engine/core/geometry'
import type { Placement, Plan, Project, ViewKind } from '../../engine/core/model'
import { container_body, containerCount } from '../../engine/core/records'
import type { UnitSystem } from '../../engine/core/units'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'
import { ContainerTabs } from './ContainerTabs'
import { LoadingOrder } from './LoadingOrder'
import { PlanCardHeader } from './PlanCardHeader'
import { container_placements, plan_overlay, stepped_zoom, type PlanStatus } from './planCardModel'
import { PlanFigures } from './PlanFigures'
import { PlanStage } from './PlanStage'
import { PLAYBACK_TICK_MS, drawn_placements, playback_group_size, playback_start, playback_tick, step_by, step_number, type ShownStep } from './playback'
import { PlacedUnitSelector } from './scene/PlacedUnitSelector'
import type { SceneCommand } from './scene/sceneCommand'
import './plan.css'


export type PlanMode = '3d' | 'plan'

export interface PlanViewSettings {
  mode: PlanMode
  view: ViewKind
  labels: boolean
  measure: boolean
}

export interface PlanSelection {
  unitId: string | null
  cargoId: string | null
}

export interface PlanEditorSlot {
  open: boolean
  /** Busy, no units or validation messages. */
  disabled: boolean
  onToggle: () => void
  /** The editor itself, shown in place of the stage while open with a current plan. */
  content?: ReactNode
}

export interface PlanCardProps {
  project: Project
  plan: Plan | undefined
  status: PlanStatus
  /** The saved layout was not computed with the project's floor-first rule. */
  floorMismatch?: boolean
  experience: 'simple' | 'full'
  settings: PlanViewSettings
  onSettingsChange: (patch: Partial<PlanViewSettings>) => void
  container: number
  onContainerChange: (index: number) => void
  selection: PlanSelection
  onSelectionChange: (selection: PlanSelection) => void
  editor: PlanEditorSlot
  /** False while the project has validation messages. */
  canPlaceManually: boolean
  onCalculate: () => void
  onPlaceManually: () => void
  /** A transient message for the page's notice line. */
  onNotice: (text: string) => void
  unitSystem?: UnitSystem
  /** The loading step shown and whether the playback runs. */
  step: ShownStep
  playing: boolean
  onPlayback: (patch: { step?: ShownStep; playing?: boolean }) => void
  /** Opens the unit scanner, which finds a placed unit by its label and selects it. */
  onScan?: () => void
}

export function PlanCard(props: PlanCardProps) {
  const { project, plan, status, settings, onSettingsChange, selection, onSelectionChange, editor, experience } = props
  const m = useMeasurements(props.unitSystem ?? project.unitSystem)
  const count = containerCount(project)
  const container = Math.min(Math.max(0, props.container), count - 1)
  const body = container_body(project, container)
  const current = status === 'current'
  const all = useMemo(() => container_placements(plan, current, container), [plan, current, container])
  const unitCount = all.length

  const { step, playing, onPlayback } = props
  const [zoom, setZoom] = useState(1)
  const [command, setCommand] = useState<SceneCommand | null>(null)

  const drawn = useMemo(() => drawn_placements(all, step), [all, step])
  const figures = useMemo(() => container_figures(project, drawn, container), [project, drawn, container])
  const shown = step_number(step, unitCount)

  // One tick after each shown step while playing: a step changed from elsewhere restarts the tick.
  useEffect(() => {
    if (!playing) return
    const timer = setTimeout(() => onPlayback(playback_tick(step_number(step, unitCount), unitCount)), PLAYBACK_TICK_MS)
    return () => clearTimeout(timer)
  }, [playing, step, unitCount, onPlayback])

  const selectUnit = (p: Placement | null) => onSelectionChange({ unitId: p?.unitId ?? null, cargoId: p?.cargoId ?? null })
  const closeEditor = () => {
    if (editor.open) editor.onToggle()
  }
  const chooseContainer = (index: number) => {
    props.onContainerChange(index)
    onSelectionChange({ unitId: null, cargoId: selection.cargoId })
    onPlayback({ step: 'all', playing: false })
  }
  const togglePlay = () => {
    closeEditor()
    if (playing) return onPlayback({ playing: false })
    onPlayback({ step: playback_start(step, unitCount), playing: true })
  }
  const move = (delta: number) => {
    closeEditor()
    onPlayback({ step: step_by(step, delta, unitCount), playing: false })
  }

  const is3d = settings.mode === '3d'
  const firstPerson = is3d && settings.view === 'firstPerson'
  const shownUnit = current && shown > 0 ? all.find((p) => p.step === shown) : undefined

  return (
    <section className="plan-card" aria-label={t('План размещения')}>
      <PlanCardHeader
        is3d={is3d}
        editor={editor}
        onMode={(mode) => {
          if (mode === 'plan') closeEditor()
          onSettingsChange({ mode })
        }}
      />
      <ContainerTabs project={project} plan={current ? plan : undefined} container={container} onChoose={chooseContainer} />

      {editor.open && current ? (
        <div className="plan-card__editor">
          <Suspense fallback={<p className="plan-card__loading">{t('Открываем 3D-редактор…')}</p>}>{editor.content}</Suspense>
        </div>
      ) : (
        <PlanStage
          project={project}
          body={body}
          drawn={drawn}
          center={figures.center}
          selection={selection}
          onSelect={selectUnit}
          experience={experience}
          command={command}
          overlay={plan_overlay(status, props.floorMismatch ?? false, project.cargo.length > 0)}
          canPlaceManually={props.canPlaceManually}
          onCalculate={props.onCalculate}
          onPlaceManually={props.onPlaceManually}
          onNotice={props.onNotice}
          settings={settings}
          onSettingsChange={onSettingsChange}
          zoom={zoom}
          onZoom={(direction) => setZoom((z) => stepped_zoom(z, direction))}
          onReset={() => {
            setZoom(1)
            if (settings.view !== 'firstPerson') onSettingsChange({ view: 'perspective' })
            onSelectionChange({ unitId: null, cargoId: null })
            setCommand({ kind: 'reset' })
          }}
          onScan={props.onScan}
          canScan={current && (plan?.placements.length ?? 0) > 0}
          m={m}
        />
      )}

      {experience === 'simple' && !firstPerson && <PlacedUnitSelector cargo={project.cargo} placements={drawn} selected={selection.unitId} onSelect={selectUnit} />}

      <PlanFigures figures={figures} current={current} experience={experience} m={m} />

      <LoadingOrder
        current={current}
        unitCount={unitCount}
        shown={shown}
        step={step}
        playing={playing}
        group={playback_group_size(unitCount)}
        shownUnit={shownUnit}
        shownRow={shownUnit ? project.cargo.find((r) => r.id === shownUnit.cargoId) : undefined}
        onTogglePlay={togglePlay}
        onMove={move}
        onSlide={(next) => {
          closeEditor()
          onPlayback({ step: next, playing: false })
          onSelectionChange({ unitId: null, cargoId: null })
        }}
        onAll={() => onPlayback({ step: 'all', playing: false })}
      />
    </section>
  )
}
