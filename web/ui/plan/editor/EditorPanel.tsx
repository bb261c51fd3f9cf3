// The 3D editor: builds or changes the shown container's plan by hand. It holds one add draft and one
// move draft, previews every edit with the editor operations (the plan shown never changes), and hands
// a valid result to the shell, which commits it as one undoable change.

import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react'
import { free_manual_position, manual_add_unit, manual_remove_unit, preview_move, type DraftPatch, type EditPreview } from '../../../engine/core/editor'
import { orientations_of } from '../../../engine/core/geometry'
import type { EditorPreferences, Placement, Plan, Project, ViewKind } from '../../../engine/core/model'
import { clearancesOf } from '../../../engine/core/readings'
import { container_body } from '../../../engine/core/records'
import { field_precision, type UnitSystem } from '../../../engine/core/units'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { REASON_EDITOR_ADD, REASON_EDITOR_MOVE, REASON_EDITOR_REMOVE } from '../../../engine/workspace/changeReasons'
import { MetricInput } from '../../kit/MetricInput'
import { useMeasurements } from '../../kit/measurements'
import { LazyScene } from '../scene/LazyScene'
import type { ScenePlaceRequest } from '../scene/Scene'
import type { SceneCommand } from '../scene/sceneCommand'
import {
  GRID_STEPS,
  chosen_row,
  editor_inventory,
  editor_key_action,
  grid_step_cm,
  key_target,
  nudge_patch,
  orientation_index,
  orientation_patch,
  rotate_patch,
  step_zoom,
  submits_field,
  wall_distances,
  type Axis,
  type EditorMode,
} from './editorRules'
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

interface AddDraft {
  rowId: string
  container: number
  patch: DraftPatch
}
interface MoveDraft {
  plan: Plan
  unitId: string
  patch: DraftPatch
}

const NO_PATCH: DraftPatch = Object.freeze({})

const VIEWS: { view: ViewKind; label: string }[] = [
  { view: 'perspective', label: msg('Перспектива') },
  { view: 'top', label: msg('Сверху') },
  { view: 'side', label: msg('Сбоку') },
  { view: 'door', label: msg('Со стороны двери') },
  { view: 'firstPerson', label: msg('От первого лица') },
]

const NUDGES: { axis: Axis; sign: 1 | -1; label: string; text?: string }[] = [
  { axis: 'y', sign: -1, label: msg('Сдвиг по −Y') },
  { axis: 'x', sign: -1, label: msg('Сдвиг по −X') },
  { axis: 'x', sign: 1, label: msg('Сдвиг по +X') },
  { axis: 'y', sign: 1, label: msg('Сдвиг по +Y') },
  { axis: 'z', sign: 1, label: msg('Поднять груз'), text: msg('Вверх') },
  { axis: 'z', sign: -1, label: msg('Опустить груз'), text: msg('Вниз') },
]

export function EditorPanel(props: EditorPanelProps) {
  const { project, plan, container, selected, preferences, disabled } = props
  const m = useMeasurements(props.unitSystem)
  const [mode, setMode] = useState<EditorMode>(() => (props.startInBuildMode || plan.placements.length === 0 ? 'add' : preferences.mode))
  const [pickedRow, setPickedRow] = useState<string | null>(null)
  const [addDraft, setAddDraft] = useState<AddDraft | null>(null)
  const [moveDraft, setMoveDraft] = useState<MoveDraft | null>(null)
  const [zoom, setZoom] = useState(1)
  const [command, setCommand] = useState<SceneCommand | null>(null)
  const [expanded, setExpanded] = useState(false)
  const [dragging, setDragging] = useState(false)
  const [aimed, setAimed] = useState(false)
  const areaRef = useRef<HTMLDivElement>(null)
  const panelRef = useRef<HTMLElement>(null)
  const view = preferences.view
  // The preference counts in the user's length unit; the draft and the scene work in centimetres.
  const step = grid_step_cm(preferences.step, m.system)
  const firstPerson = view === 'firstPerson'
  const body = container_body(project, container)

  const setPreferences = (patch: Partial<EditorPreferences>) => props.onPreferencesChange({ ...preferences, ...patch })
  const switchMode = (next: EditorMode) => {
    setAddDraft(null)
    setMoveDraft(null)
    setMode(next)
    setPreferences({ mode: next })
  }

  // The editor opens under the summary and the toolbar, below the fold of a usual window: it brings itself
  // into view, its top first, so that the scene is seen.
  useEffect(() => {
    // Newer browsers answer with a promise, which must not be handed to React as the cleanup.
    void panelRef.current?.scrollIntoView({ block: 'start' })
  }, [])
  // A change of the selected unit or of the plan clears the move draft.
  useEffect(() => setMoveDraft(null), [selected, plan])
  // The full-window layout stops the page from scrolling while it lasts.
  useEffect(() => {
    if (!expanded) return
    const previous = document.body.style.overflow
    document.body.style.overflow = 'hidden'
    return () => void (document.body.style.overflow = previous)
  }, [expanded])

  const inventory = useMemo(() => editor_inventory(project, plan), [project, plan])
  const rowId = chosen_row(inventory, pickedRow)
  const rows = useMemo(() => new Map(project.cargo.map((r) => [r.id, r] as const)), [project.cargo])
  const shown = useMemo(() => plan.placements.filter((p) => p.container === container), [plan, container])
  const selectedUnit = shown.find((p) => p.unitId === selected) ?? null
  const locked = mode === 'move' && selectedUnit !== null && (project.fixedPlacements ?? []).some((p) => p.unitId === selectedUnit.unitId)

  // A new unit starts where it can stand: the first free spot of the container, so that the unit just
  // placed never holds the next one's draft. Without a free spot it starts at the wall clearance.
  const freeSpot = useMemo(() => (mode === 'add' && rowId !== null ? free_manual_position(project, plan, rowId, container) : null), [mode, project, plan, rowId, container])
  // A draft made for another row, container, plan or unit is ignored.
  const addPatch = useMemo(() => {
    const own = addDraft && addDraft.rowId === rowId && addDraft.container === container ? addDraft.patch : NO_PATCH
    return freeSpot ? { ...freeSpot, ...own } : own
  }, [addDraft, rowId, container, freeSpot])
  const movePatch = useMemo(
    () => (moveDraft && moveDraft.plan === plan && moveDraft.unitId === selectedUnit?.unitId ? moveDraft.patch : NO_PATCH),
    [moveDraft, plan, selectedUnit],
  )
  const preview: EditPreview | null = useMemo(() => {
    if (mode === 'add') return rowId === null ? null : manual_add_unit(project, plan, rowId, container, addPatch)
    return selectedUnit ? preview_move(project, plan, selectedUnit.unitId, movePatch) : null
  }, [mode, project, plan, rowId, container, addPatch, selectedUnit, movePatch])
  const draft = preview?.placement ?? (mode === 'move' ? selectedUnit : null)
  const removal = useMemo(() => (mode === 'move' && selectedUnit ? manual_remove_unit(project, plan, selectedUnit.unitId) : null), [mode, project, plan, selectedUnit])
  const draftRow = draft ? rows.get(draft.cargoId) : undefined
  const orientations = useMemo(() => (draftRow ? orientations_of(draftRow) : []), [draftRow])
  const orientationIndex = draft && draftRow ? orientation_index(draftRow, draft) : -1
  // A move draft that puts the unit back where it stands (a drag ended where it began) is none to cancel.
  const hasDraft = (mode === 'add' && addDraft !== null) || (mode === 'move' && movePatch !== NO_PATCH && preview?.changed === true)

  const patchDraft = useCallback(
    (patch: DraftPatch) => {
      if (mode === 'add') {
        if (rowId === null) return
        setAddDraft((d) => ({ rowId, container, patch: { ...(d && d.rowId === rowId && d.container === container ? d.patch : {}), ...patch } }))
      } else {
        if (!selectedUnit || locked) return
        setMoveDraft((d) => ({ plan, unitId: selectedUnit.unitId, patch: { ...(d && d.plan === plan && d.unitId === selectedUnit.unitId ? d.patch : {}), ...patch } }))
      }
    },
    [mode, rowId, container, selectedUnit, locked, plan],
  )

  const cancel = () => {
    setAddDraft(null)
    setMoveDraft(null)
    setCommand({ kind: 'cancelDrag' })
  }

  const place = async (position?: ScenePlaceRequest) => {
    if (mode !== 'add' || rowId === null || !props.canEdit()) return
    const patch = { ...addPatch, ...(position ?? {}) }
    setAddDraft({ rowId, container, patch })
    const result = manual_add_unit(project, plan, rowId, container, patch)
    if (!result.valid || !result.result || !result.placement) return
    if (await props.onApply(result.result, result.placement.unitId, REASON_EDITOR_ADD)) setAddDraft(null)
  }

  const applyMove = async () => {
    if (mode !== 'move' || locked || !props.canEdit() || !preview?.valid || !preview.changed || !preview.result) return
    if (await props.onApply(preview.result, selectedUnit?.unitId ?? null, REASON_EDITOR_MOVE)) setMoveDraft(null)
  }

  const remove = async () => {
    if (mode !== 'move' || locked || !props.canEdit() || !removal?.valid || !removal.result) return
    await props.onApply(removal.result, null, REASON_EDITOR_REMOVE)
  }

  const rotate = () => {
    if (draft && draftRow) patchDraft(rotate_patch(draftRow, draft))
  }

  // Keys reach the editor from anywhere on the page but fields, lists, dialogs and modifier chords.
  const onKey = useRef<(e: KeyboardEvent) => void>(() => {})
  onKey.current = (e: KeyboardEvent) => {
    const canvas = areaRef.current?.querySelector('canvas')
    const action = editor_key_action(
      { key: e.key, code: e.code, ctrlKey: e.ctrlKey, metaKey: e.metaKey, altKey: e.altKey, target: key_target(document.activeElement) },
      { mode, firstPerson, hasDraft, pointerLocked: canvas !== undefined && canvas !== null && document.pointerLockElement === canvas, aimed },
    )
    if (!action) return
    e.preventDefault()
    switch (action.kind) {
      case 'nudge':
        if (draft) patchDraft(nudge_patch(draft, action.axis, action.sign, step))
        return
      case 'rotate':
        return rotate()
      case 'cancel':
        return cancel()
      case 'close':
        return props.onClose()
      case 'leaveFirstPerson':
        return setPreferences({ view: 'perspective' })
      case 'apply':
        return void (mode === 'add' ? place() : applyMove())
      case 'placeAtCrosshair':
        return setCommand({ kind: 'placeAtCrosshair' })
      case 'remove':
        return void remove()
      case 'none':
        return
    }
  }
  useEffect(() => {
    const listener = (e: KeyboardEvent) => onKey.current(e)
    window.addEventListener('keydown', listener)
    return () => window.removeEventListener('keydown', listener)
  }, [])

  const placedAll = plan.placements.length
  const unitsAll = plan.placements.length + plan.unplaced.length
  const remainingAll = inventory.reduce((n, e) => n + e.remaining, 0)
  const distances = draft ? wall_distances(draft, body) : null
  const stateLine = locked
    ? t('Снимите закрепление, чтобы переместить груз.')
    : preview?.error
      ? t(preview.error)
      : preview?.valid && preview.changed
        ? t('Пересечений нет. Опоры и ограничения соблюдены.')
        : t('Выберите новое положение в сцене или введите координаты.')
  const viewStatus = disabled
    ? t('Дождитесь окончания сохранения и повторите изменение.')
    : firstPerson && mode === 'add' && !aimed
      ? t('Наведите на пол или груз')
      : draft
        ? locked
          ? t('Груз закреплён')
          : mode === 'add' && !preview?.error
            ? t('Нажмите, чтобы поставить груз')
            : preview?.valid
              ? t('Положение допустимо')
              : t('Груз здесь не помещается')
        : ''
  const hint = firstPerson
    ? t('WASD — движение · Q/E — высота · правая кнопка — обзор · R — поворот')
    : mode === 'add'
      ? t('Левая кнопка — поставить блок · R — поворот · правая кнопка — камера')
      : dragging
        ? t('Отпустите груз, затем примените положение')
        : preferences.tool === 'surface'
          ? t('Нажмите на пол или верхнюю грань другого груза')
          : t('Перетащите выбранный груз · правая кнопка — камера · колесо — масштаб')
  const shortcuts = firstPerson ? hint : t('Стрелки — сдвиг · PgUp/PgDn — высота · R — поворот · Esc — отмена')
  const editorEnabled = !disabled && !locked && draft !== null

  return (
    <section ref={panelRef} className={['editor-panel', expanded ? 'editor-panel--expanded' : ''].filter(Boolean).join(' ')} aria-label={t('3D-редактор')}>
      <header className="editor-panel__header">
        <div>
          <p className="editor-panel__eyebrow">{t('СОБЕРИТЕ ЗАГРУЗКУ')}</p>
          <h2 className="editor-panel__title">{t('3D-редактор')}</h2>
          <p className="editor-panel__intro">
            {mode === 'add' ? t('Выберите груз и ставьте блоки на пол или рядом с другим грузом.') : t('Перемещайте груз как блоки. Все размеры соответствуют масштабу.')}
          </p>
        </div>
        <div className="editor-panel__actions">
          <button type="button" className="button button--small" onClick={props.onUndo} disabled={!props.canUndo}>
            {t('Отменить изменение')}
          </button>
          <button type="button" className="button button--small" onClick={props.onRedo} disabled={!props.canRedo}>
            {t('Повторить изменение')}
          </button>
          <button type="button" className="button button--small" onClick={() => setExpanded((e) => !e)} aria-pressed={expanded}>
            {expanded ? t('Свернуть редактор') : t('Развернуть редактор')}
          </button>
          <button type="button" className="button button--small" onClick={props.onClose}>
            {t('Закрыть 3D-редактор')}
          </button>
        </div>
      </header>

      <div className="editor-panel__toolbar">
        <span className="editor-panel__badge">{m.system === 'imperial' ? t('Сетка {p0} дюйм', { p0: m.n(step, 'length', 2) }) : t('Сетка {p0} см', { p0: m.n(step, 'length', 2) })}</span>
        <div role="group" aria-label={t('Вид камеры')} className="editor-panel__views">
          {VIEWS.map((v) => (
            <button key={v.view} type="button" className="button button--small" aria-pressed={view === v.view} onClick={() => setPreferences({ view: v.view })}>
              {t(v.label)}
            </button>
          ))}
        </div>
        <button type="button" className="button button--small" onClick={() => setZoom((z) => step_zoom(z, 1))} disabled={zoom >= 3}>
          {t('Приблизить')}
        </button>
        <button type="button" className="button button--small" onClick={() => setZoom((z) => step_zoom(z, -1))} disabled={zoom <= 0.5}>
          {t('Отдалить')}
        </button>
        <button
          type="button"
          className="button button--small"
          onClick={() => {
            setZoom(1)
            setCommand({ kind: 'reset' })
            if (!firstPerson) setPreferences({ view: 'perspective' })
          }}
        >
          {t('Сбросить камеру')}
        </button>
      </div>

      <div className="editor-panel__body">
        <div className="editor-panel__side">
          <div role="group" aria-label={t('Режим редактора')} className="editor-panel__modes">
            <button type="button" className="button button--small" aria-pressed={mode === 'add'} onClick={() => switchMode('add')}>
              {t('Добавить груз')}
            </button>
            <button type="button" className="button button--small" aria-pressed={mode === 'move'} onClick={() => switchMode('move')}>
              {t('Переместить')}
            </button>
          </div>

          {mode === 'add' ? (
            <div className="editor-panel__inventory">
              <h3>{t('Груз для размещения')}</h3>
              <p>{t('Размещено {p0} из {p1}', { p0: placedAll, p1: unitsAll })}</p>
              {inventory.length === 0 && <p>{t('Добавьте груз в проект, затем выберите его здесь.')}</p>}
              {inventory.length > 0 && remainingAll === 0 && <p>{t('Весь груз размещён. Можно перемещать загруженные блоки.')}</p>}
              <ul>
                {inventory.map(({ row, remaining }) => (
                  <li key={row.id}>
                    <button
                      type="button"
                      className="editor-panel__row"
                      aria-pressed={row.id === rowId}
                      disabled={remaining === 0}
                      onClick={() => {
                        setPickedRow(row.id)
                        setAddDraft(null)
                      }}
                    >
                      <span className="editor-panel__swatch" style={{ background: row.color }} aria-hidden="true" />
                      <span className="editor-panel__row-name">{row.name}</span>
                      <span className="editor-panel__row-size">{`${m.n(row.length, 'length', 1)} × ${m.n(row.width, 'length', 1)} × ${m.n(row.height, 'length', 1)} ${m.u('length')}`}</span>
                      <span className="editor-panel__row-left">{`${remaining} ${t('осталось')}`}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </div>
          ) : (
            <div className="editor-panel__unit">
              <label>
                <span>{t('Грузовое место')}</span>
                <select className="select" value={selectedUnit?.unitId ?? ''} onChange={(e) => props.onSelect(e.target.value === '' ? null : e.target.value)}>
                  <option value="">{t('Выберите груз')}</option>
                  {shown.map((p) => (
                    <option key={p.unitId} value={p.unitId}>{`${rows.get(p.cargoId)?.name ?? p.cargoId} · #${p.instance}`}</option>
                  ))}
                </select>
              </label>
              <div role="group" aria-label={t('Инструмент')} className="editor-panel__tools">
                <button type="button" className="button button--small" aria-pressed={preferences.tool === 'move'} onClick={() => setPreferences({ tool: 'move' })}>
                  {t('Перетаскивание')}
                </button>
                <button type="button" className="button button--small" aria-pressed={preferences.tool === 'surface'} onClick={() => setPreferences({ tool: 'surface' })}>
                  {t('Поставить на поверхность')}
                </button>
              </div>
            </div>
          )}

          {draft && draftRow ? (
            <DraftControls>
              <p className="editor-panel__size">
                <span>{t('Длина × ширина × высота')}</span>{' '}
                {`${m.n(draft.length, 'length', 1)} × ${m.n(draft.width, 'length', 1)} × ${m.n(draft.height, 'length', 1)} ${m.u('length')}`}
              </p>
              <label>
                <span>{t('Шаг сетки')}</span>
                <select className="select" value={preferences.step} onChange={(e) => setPreferences({ step: Number(e.target.value) as EditorPreferences['step'] })}>
                  {GRID_STEPS.map((s) => (
                    <option key={s} value={s}>{`${m.n(grid_step_cm(s, m.system), 'length', 2)} ${m.u('length')}`}</option>
                  ))}
                </select>
              </label>
              <button type="button" className="button button--small" onClick={rotate} disabled={locked} title={t('Повернуть · R')}>
                {t('Повернуть')}
              </button>
              <fieldset className="editor-panel__coords" disabled={locked}>
                <legend>{m.text('Положение, см')}</legend>
                {(['x', 'y', 'z'] as const).map((axis) => (
                  <label key={axis}>
                    <span>{axis.toUpperCase()}</span>
                    <MetricInput
                      className="input"
                      value={draft[axis]}
                      quantity="length"
                      precision={field_precision('length')}
                      step={0.1}
                      unitSystem={props.unitSystem}
                      onChange={(v) => patchDraft({ [axis]: v ?? 0 })}
                      onKeyDown={(e) => {
                        // Enter in a coordinate applies what was typed, as a form field submits; Escape there
                        // cancels the draft as it does elsewhere in the editor.
                        if (e.key === 'Escape' && hasDraft) {
                          e.preventDefault()
                          return cancel()
                        }
                        if (!submits_field(e)) return
                        e.preventDefault()
                        void (mode === 'add' ? place() : applyMove())
                      }}
                    />
                  </label>
                ))}
              </fieldset>
              <div className="editor-panel__nudges">
                {NUDGES.map((n) => (
                  <button key={`${n.axis}${n.sign}`} type="button" className="button button--small" aria-label={t(n.label)} title={t(n.label)} disabled={locked} onClick={() => patchDraft(nudge_patch(draft, n.axis, n.sign, step))}>
                    {n.text ? t(n.text) : `${n.sign < 0 ? '−' : '+'}${n.axis.toUpperCase()}`}
                  </button>
                ))}
                <button type="button" className="button button--small" disabled={locked} onClick={() => patchDraft({ z: 0 })}>
                  {t('На пол')}
                </button>
              </div>
              <label>
                <span>{t('Ориентация')}</span>
                <select className="select" value={orientationIndex} disabled={locked} onChange={(e) => patchDraft(orientation_patch(orientations[Number(e.target.value)]!))}>
                  {orientationIndex < 0 && <option value={-1}>—</option>}
                  {orientations.map((o, i) => (
                    <option key={i} value={i}>
                      {`${m.n(o.length, 'length', 1)} × ${m.n(o.width, 'length', 1)} × ${m.n(o.height, 'length', 1)} ${m.u('length')}${o.cylinderAxis && draftRow.shape === 'cylinder' ? ` · ${o.cylinderAxis}` : ''}${draftRow.massCenter ? ` · ${i + 1}` : ''}`}
                    </option>
                  ))}
                </select>
              </label>
              {distances && (
                <div className="editor-panel__distances">
                  <h3>{t('Расстояния до границ контейнера')}</h3>
                  <dl>
                    {(
                      [
                        [msg('До глухого торца'), distances.back],
                        [msg('До двери'), distances.front],
                        [msg('До левой стенки'), distances.left],
                        [msg('До правой стенки'), distances.right],
                        [msg('Над полом'), distances.floor],
                        [msg('До потолка'), distances.ceiling],
                      ] as const
                    ).map(([label, value]) => (
                      <div key={label} className={value < 0 ? 'editor-panel__distance--negative' : undefined}>
                        <dt>{t(label)}</dt>
                        <dd>{`${m.n(value, 'length', 1)} ${m.u('length')}`}</dd>
                      </div>
                    ))}
                  </dl>
                </div>
              )}
              <p className="editor-panel__state" role="status">
                {stateLine}
              </p>
              {mode === 'add' ? (
                <button type="button" className="button button--primary button--small" onClick={() => void place()} disabled={disabled || !preview?.valid}>
                  {t('Поставить груз')}
                </button>
              ) : (
                <>
                  <button type="button" className="button button--primary button--small" onClick={() => void applyMove()} disabled={disabled || locked || !preview?.valid || !preview.changed}>
                    {t('Применить положение')}
                  </button>
                  <button
                    type="button"
                    className="button button--small"
                    onClick={() => void remove()}
                    disabled={disabled || locked || !removal?.valid}
                    title={removal?.error ? t(removal.error) : t('Вернуть груз в список')}
                  >
                    {t('Убрать груз')}
                  </button>
                  {!locked && removal?.error && <p className="editor-panel__error">{t(removal.error)}</p>}
                  {selectedUnit && (
                    <button type="button" className="button button--small" onClick={() => props.onPin(selectedUnit)}>
                      {locked ? t('Снять крепление.') : t('Закрепить')}
                    </button>
                  )}
                </>
              )}
              {hasDraft && (
                <button type="button" className="button button--small" onClick={cancel}>
                  {t('Отменить перемещение')}
                </button>
              )}
            </DraftControls>
          ) : (
            <div className="editor-panel__empty">
              <h3>{mode === 'add' ? t('Выберите груз из списка') : t('Выберите груз в сцене')}</h3>
              <p>{mode === 'add' ? t('Ставьте доступные места по одному в реальном размере.') : t('Или выберите грузовое место в списке выше.')}</p>
            </div>
          )}
          {props.saveError && <p className="editor-panel__error">{t(props.saveError)}</p>}
        </div>

        <div className="editor-panel__area" ref={areaRef} tabIndex={-1}>
          <LazyScene
            equipment={body}
            cargo={project.cargo}
            placements={shown}
            selected={selected}
            selectedCargo={null}
            onSelect={(p) => {
              if (mode === 'move') props.onSelect(p?.unitId ?? null)
            }}
            view={view}
            labels={false}
            measure
            command={command}
            zoom={zoom}
            unitSystem={props.unitSystem}
            unitSelector={false}
            onAimChange={setAimed}
            editor={{
              enabled: editorEnabled,
              ghostUnitId: draft && (mode === 'add' || draft.unitId === selected) ? draft.unitId : null,
              step,
              wall: clearancesOf(project).wall,
              draft,
              valid: preview?.valid ?? false,
              placing: mode === 'add',
              surfacePlacement: mode === 'move' && preferences.tool === 'surface',
              onDraft: (position) => patchDraft(position),
              onDragChange: setDragging,
              ...(disabled ? {} : { onPlace: (position: ScenePlaceRequest) => void place(position) }),
            }}
          />
          <p className="editor-panel__view-status" role="status">
            {viewStatus}
          </p>
          <p className="editor-panel__hint">{hint}</p>
          <p className="editor-panel__hint">{shortcuts}</p>
        </div>
      </div>

      <footer className="editor-panel__footer">
        <button type="button" className="button button--small" onClick={props.onPlayback}>
          {t('Показать последовательность загрузки')}
        </button>
        <p>{mode === 'add' ? t('Каждый поставленный блок сохраняется. Отмена вернёт предыдущий шаг.') : t('Предпросмотр не меняет план. Применение сохраняет одну точку в истории.')}</p>
        <button
          type="button"
          className="button button--small"
          disabled={disabled || plan.placements.length === 0}
          onClick={() => {
            setAddDraft(null)
            setMoveDraft(null)
            setMode('add')
            props.onStartEmpty()
          }}
        >
          {t('Начать с пустых контейнеров')}
        </button>
      </footer>
    </section>
  )
}

function DraftControls({ children }: { children: ReactNode }) {
  return <div className="editor-panel__draft">{children}</div>
}
