// The 3D view of one container: the canvas when WebGL can be had, else a message and the 2D plan it is
// given instead, with the placed-unit list under the plain view. What a panel asks of it (a camera reset,
// the end of a drag, a placement at the crosshair) comes in as one command.

import { Component, useState, type ReactNode } from 'react'
import type { CargoRow, Equipment, Placement, ViewKind } from '../../../engine/core/model'
import type { UnitSystem } from '../../../engine/core/units'
import { t } from '../../../engine/i18n'
import { PlacedUnitSelector } from './PlacedUnitSelector'
import { SceneCanvas } from './SceneCanvas'
import type { SceneCommand } from './sceneCommand'
import { webgl_available } from './webgl'
import './scene.css'

/** A position a gesture asks for, in centimetres. */
export interface ScenePlaceRequest {
  x: number
  y: number
  z: number
}

/** What the manual editor tells the scene while it is open; its gestures attach here. */
export interface SceneEditor {
  /** False while the selected unit is pinned or editing is not allowed. */
  enabled: boolean
  /** The unit whose ghost is shown while it is placed or moved. */
  ghostUnitId?: string | null
  /** Grid step, cm. */
  step?: number
  /** The project's wall clearance, cm: pointing keeps the draft inside it. */
  wall?: number
  draft?: Placement | null
  /** Whether the editor accepted the draft. */
  valid?: boolean
  /** Add mode: pointing moves the draft, a click places it. */
  placing?: boolean
  /** Move mode with the surface tool: a click on the floor or a top face moves the draft there. */
  surfacePlacement?: boolean
  onDraft?: (position: ScenePlaceRequest) => void
  onDragChange?: (dragging: boolean) => void
  /** Absent while editing is not allowed. */
  onPlace?: (position: ScenePlaceRequest) => void
}

export interface SceneProps {
  equipment: Equipment
  cargo: readonly CargoRow[]
  placements: readonly Placement[]
  selected: string | null
  selectedCargo: string | null
  onSelect: (placement: Placement | null) => void
  view: ViewKind
  labels: boolean
  measure: boolean
  /** The latest request of the panel; a new object each time, carried out once. */
  command?: SceneCommand | null
  /** Factor on the fitted zoom. */
  zoom: number
  editor?: SceneEditor
  unitSystem?: UnitSystem
  unitSelector?: boolean
  /** Shown, under the fallback message, when 3D cannot be drawn: the 2D plan with the same properties. */
  fallback?: ReactNode
  /** Told whether the first-person crosshair has a target. */
  onAimChange?: (aimed: boolean) => void
  /** Told when the pointer is locked to the first-person view or released. */
  onPointerLockChange?: (locked: boolean) => void
}

class DrawingFailure extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  override state = { failed: false }
  static getDerivedStateFromError() {
    return { failed: true }
  }
  override render() {
    return this.state.failed ? this.props.fallback : this.props.children
  }
}

function SceneFallback({ children }: { children?: ReactNode }) {
  return (
    <div className="scene-fallback">
      <p className="scene-fallback__message" role="status">
        {t('3D недоступно в этом браузере. Показан вид сверху.')}
      </p>
      {children}
    </div>
  )
}

export default function Scene(props: SceneProps) {
  const [available] = useState(webgl_available)
  const fallback = <SceneFallback>{props.fallback}</SceneFallback>
  const showSelector = (props.unitSelector ?? true) && !props.editor && props.view !== 'firstPerson'
  return (
    <div className="scene">
      {available ? (
        <DrawingFailure fallback={fallback}>
          <SceneCanvas {...props} />
        </DrawingFailure>
      ) : (
        fallback
      )}
      {showSelector && <PlacedUnitSelector cargo={props.cargo} placements={props.placements} selected={props.selected} onSelect={props.onSelect} />}
    </div>
  )
}
