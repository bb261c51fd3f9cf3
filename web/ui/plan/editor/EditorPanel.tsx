// The 3D editor: builds or changes the shown container's plan by hand. It lays out the header, the
// camera toolbar, the side panel and the scene, and keeps the camera's passing state; the drafts and
// their commits live in useEditorDraft, the keys in useEditorKeys.

import { useEffect, useMemo, useRef, useState } from 'react'
import type { DraftPatch } from '../../../engine/core/editor'
import type { EditorPreferences, Placement, Plan, Project } from '../../../engine/core/model'
import { container_body } from '../../../engine/core/records'
import type { UnitSystem } from '../../../engine/core/units'
import { t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import { useMeasurements } from '../../kit/measurements'
import type { ScenePlaceRequest } from '../scene/Scene'
import type { SceneCommand } from '../scene/sceneCommand'
import { EditorHeader } from './EditorHeader'
import { EditorScene } from './EditorScene'
import { EditorSide } from './EditorSide'
import { EditorToolbar } from './EditorToolbar'
import { editor_texts } from './editorTexts'
import { grid_step_cm, step_zoom, type EditorMode } from './editorRules'
import { useEditorDraft } from './useEditorDraft'
import { useEditorKeys } from './useEditorKeys'
import './editor.css'

export interface EditorPanelProps {
  project: Project
  plan: Plan
  container: number
  selected: string | null
  onSelect: (unitId: string | null) => void
  disabled: boolean
  /** Asked before each commit; false while a save is in progress. */
  canEdit: () => boolean
  /** Commits a new plan; true when committed. */
  onApply: (plan: Plan, unitId: string | null, reason: string) => Promise<boolean>
  onStartEmpty: () => void
  startInBuildMode?: boolean
  onPin: (placement: Placement) => void
  onUndo: () => void
  onRedo: () => void
  canUndo: boolean
  canRedo: boolean
  onPlayback: () => void
  onClose: () => void
  saveError?: string | null
  preferences: EditorPreferences
  onPreferencesChange: (preferences: EditorPreferences) => void
  unitSystem?: UnitSystem
}

export function EditorPanel(props: EditorPanelProps) {
  const { project, plan, container, selected, preferences, disabled } = props
  const m = useMeasurements(props.unitSystem)
  const editing = useEditorDraft({
    project,
    plan,
    container,
    selected,
    initialMode: props.startInBuildMode || plan.placements.length === 0 ? 'add' : preferences.mode,
    canEdit: props.canEdit,
    onApply: props.onApply,
  })
  const { mode, draft, locked, preview } = editing
  const [zoom, setZoom] = useState(1)
  const [command, setCommand] = useState<SceneCommand | null>(null)
  const [expanded, setExpanded] = useState(false)
  const [dragging, setDragging] = useState(false)
  const [aimed, setAimed] = useState(false)
  const [pointerLocked, setPointerLocked] = useState(false)
  const areaRef = useRef<HTMLDivElement>(null)
  const panelRef = useRef<HTMLElement>(null)
  const view = preferences.view
  // The preference counts in the user's length unit; the draft and the scene work in centimetres.
  const step = grid_step_cm(preferences.step, m.system)
  const firstPerson = view === 'firstPerson'
  const body = container_body(project, container)

  const setPreferences = (patch: Partial<EditorPreferences>) => props.onPreferencesChange({ ...preferences, ...patch })
  const switchMode = (next: EditorMode) => {
    editing.switchMode(next)
    setPreferences({ mode: next })
  }
  const cancel = () => {
    editing.clear()
    setCommand({ kind: 'cancelDrag' })
  }

  // The editor opens under the summary and the toolbar, below the fold of a usual window: it brings itself
  // into view, its top first, so that the scene is seen.
  useEffect(() => {
    // Newer browsers answer with a promise, which must not be handed to React as the cleanup.
    void panelRef.current?.scrollIntoView({ block: 'start' })
  }, [])
  // The full-window layout stops the page from scrolling while it lasts.
  useEffect(() => {
    if (!expanded) return
    const previous = document.body.style.overflow
    document.body.style.overflow = 'hidden'
    return () => void (document.body.style.overflow = previous)
  }, [expanded])

  useEditorKeys(editing, {
    firstPerson,
    aimed,
    pointerLocked,
    step,
    cancel,
    close: props.onClose,
    leaveFirstPerson: () => setPreferences({ view: 'perspective' }),
    placeAtCrosshair: () => setCommand({ kind: 'placeAtCrosshair' }),
  })

  // While the user types the scene stays as it was when the keys began, a commit's saving state included:
  // each commit would otherwise draw it twice among the keys.
  const [sceneDisabled, setSceneDisabled] = useState(disabled)
  if (!editing.holding && sceneDisabled !== disabled) setSceneDisabled(disabled)
  // The scene's handlers reach the latest draft and selection, so the scene need not be built again for them.
  const latest = useRef({ draft: editing.patchDraft, place: editing.place, select: props.onSelect })
  latest.current = { draft: editing.patchDraft, place: editing.place, select: props.onSelect }
  const sceneHandlers = useMemo(
    () => ({
      onDraft: (position: DraftPatch) => latest.current.draft(position),
      onPlace: (position: ScenePlaceRequest) => void latest.current.place(position),
      onSelect: (unitId: string | null) => latest.current.select(unitId),
    }),
    [],
  )

  const texts = editor_texts({ mode, preview, pending: editing.holding, draft, fields: editing.fields, locked, disabled, firstPerson, aimed, dragging, tool: preferences.tool })
  const grid = m.n(step, 'length', 2)

  return (
    <section ref={panelRef} className={['editor-panel', expanded ? 'editor-panel--expanded' : ''].filter(Boolean).join(' ')} aria-label={t('3D-редактор')}>
      <EditorHeader
        mode={mode}
        expanded={expanded}
        onExpandedChange={setExpanded}
        onUndo={props.onUndo}
        onRedo={props.onRedo}
        canUndo={props.canUndo}
        canRedo={props.canRedo}
        onClose={props.onClose}
      />
      <EditorToolbar
        grid={m.system === 'imperial' ? t('Сетка {p0} дюйм', { p0: grid }) : t('Сетка {p0} см', { p0: grid })}
        view={view}
        onView={(next) => setPreferences({ view: next })}
        zoom={zoom}
        onZoom={(direction) => setZoom((z) => step_zoom(z, direction))}
        onReset={() => {
          setZoom(1)
          setCommand({ kind: 'reset' })
          if (!firstPerson) setPreferences({ view: 'perspective' })
        }}
      />

      <div className="editor-panel__body">
        <EditorSide
          editing={editing}
          plan={plan}
          body={body}
          preferences={preferences}
          onPreferences={setPreferences}
          onMode={switchMode}
          step={step}
          stateLine={texts.stateLine}
          disabled={disabled}
          onSelect={props.onSelect}
          onPin={props.onPin}
          onCancel={cancel}
          saveError={props.saveError}
          m={m}
          unitSystem={props.unitSystem}
        />

        <EditorScene
          area={areaRef}
          mode={mode}
          draft={draft}
          valid={preview?.valid ?? false}
          locked={locked}
          shown={editing.sceneUnits}
          onDraft={sceneHandlers.onDraft}
          onPlace={sceneHandlers.onPlace}
          project={editing.sceneProject}
          body={body}
          selected={editing.sceneSelected}
          onSelect={sceneHandlers.onSelect}
          disabled={sceneDisabled}
          view={view}
          tool={preferences.tool}
          step={step}
          command={command}
          zoom={zoom}
          onAimChange={setAimed}
          onPointerLockChange={setPointerLocked}
          onDragChange={setDragging}
          viewStatus={texts.viewStatus}
          hint={texts.hint}
          shortcuts={texts.shortcuts}
          unitSystem={props.unitSystem}
        />
      </div>

      <footer className="editor-panel__footer">
        <Button size="sm" onClick={props.onPlayback}>
          {t('Показать последовательность загрузки')}
        </Button>
        <p>{mode === 'add' ? t('Каждый поставленный блок сохраняется. Отмена вернёт предыдущий шаг.') : t('Предпросмотр не меняет план. Применение сохраняет одну точку в истории.')}</p>
        <Button
          size="sm"
          disabled={disabled || plan.placements.length === 0}
          onClick={() => {
            editing.switchMode('add')
            props.onStartEmpty()
          }}
        >
          {t('Начать с пустых контейнеров')}
        </Button>
      </footer>
    </section>
  )
}
