// The plan card: one container of the current plan in 3D or from above, its tabs and view controls,
// the overlay while the plan is not current, the container's figures and the loading playback.
// Everything it shows comes in through its properties, the shown step and the playback too; it keeps only
// the passing camera state (zoom, the latest request to the scene).

import { Suspense, useEffect, useMemo, useRef, useState, type ReactNode } from 'react'
import { container_figures } from '../../engine/core/geometry'
import type { Placement, Plan, Project, ViewKind } from '../../engine/core/model'
import { container_body, containerCount } from '../../engine/core/records'
import { number_locale, percent_text, type UnitSystem } from '../../engine/core/units'
import { msg, t, translate_current } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { useMeasurements } from '../kit/measurements'
import { LazyScene } from './scene/LazyScene'
import type { SceneCommand } from './scene/sceneCommand'
import { PlacedUnitSelector } from './scene/PlacedUnitSelector'
import { PlanView } from '../kit/PlanView'
import { body_kind, container_placements, container_tab_suffix, plan_overlay, stepped_zoom, type PlanStatus } from './planCardModel'
import { PLAYBACK_TICK_MS, drawn_placements, playback_group_size, playback_start, playback_tick, step_by, step_number, type ShownStep } from './playback'
import './plan.css'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import { Segment, Segmented } from '../kit/Segmented'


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

const VIEWS: readonly { view: ViewKind; label: string }[] = [
  { view: 'perspective', label: msg('Перспектива') },
  { view: 'top', label: msg('Сверху') },
  { view: 'side', label: msg('Сбоку') },
  { view: 'door', label: msg('Со стороны двери') },
  { view: 'firstPerson', label: msg('От первого лица') },
]

export function PlanCard(props: PlanCardProps) {
  const { project, plan, status, settings, onSettingsChange, selection, onSelectionChange, editor, experience } = props
  const m = useMeasurements(props.unitSystem ?? project.unitSystem)
  const language = useLanguage()
  const locale = number_locale(language)
  const count = containerCount(project)
  const container = Math.min(Math.max(0, props.container), count - 1)
  const body = container_body(project, container)
  const current = status === 'current'
  const all = useMemo(() => container_placements(plan, current, container), [plan, current, container])
  const unitCount = all.length

  const { step, playing, onPlayback } = props
  const [zoom, setZoom] = useState(1)
  const [command, setCommand] = useState<SceneCommand | null>(null)
  const stage = useRef<HTMLDivElement>(null)

  const drawn = useMemo(() => drawn_placements(all, step), [all, step])
  const figures = useMemo(() => container_figures(project, drawn, container), [project, drawn, container])
  const group = playback_group_size(unitCount)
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
  const toggleFullScreen = async () => {
    const el = stage.current
    try {
      if (document.fullscreenElement) await document.exitFullscreen()
      else if (el?.requestFullscreen) await el.requestFullscreen()
      else throw new Error('no full screen')
    } catch {
      props.onNotice(t('Полноэкранный режим недоступен в этом браузере'))
    }
  }

  const overlay = plan_overlay(status, props.floorMismatch ?? false, project.cargo.length > 0)
  const is3d = settings.mode === '3d'
  const firstPerson = is3d && settings.view === 'firstPerson'
  const shownUnit = current && shown > 0 ? all.find((p) => p.step === shown) : undefined
  const shownRow = shownUnit ? project.cargo.find((r) => r.id === shownUnit.cargoId) : undefined
  const selectorInCard = experience === 'simple' && !firstPerson

  const planView = (
    <PlanView
      equipment={body}
      cargo={project.cargo}
      placements={drawn}
      selected={selection.unitId}
      selectedCargo={selection.cargoId}
      onSelect={selectUnit}
      labels={settings.labels}
      unitSystem={m.system}
      center={figures.center}
    />
  )

  return (
    <section className="plan-card" aria-label={t('План размещения')}>
      <header className="plan-card__header">
        <h2 className="plan-card__title">
          {t('План размещения')} <span className="plan-card__tag">{is3d ? t('3D') : t('2D')}</span>
        </h2>
        <div className="plan-card__header-actions">
          <Button aria-pressed={editor.open} disabled={editor.disabled} onClick={editor.onToggle}>
            {t('3D-редактор')}
          </Button>
          <Segmented label={t('Режим показа')}>
            <Segment aria-pressed={is3d} onClick={() => onSettingsChange({ mode: '3d' })}>
              {t('3D')}
            </Segment>
            <Segment
              aria-pressed={!is3d}
              onClick={() => {
                closeEditor()
                onSettingsChange({ mode: 'plan' })
              }}
            >
              {t('Сверху')}
            </Segment>
          </Segmented>
        </div>
      </header>

      <div className="plan-card__tabs" role="tablist" aria-label={t('Контейнеры')}>
        {Array.from({ length: count }, (_, i) => {
          const b = container_body(project, i)
          const placed = plan && current ? plan.placements.filter((p) => p.container === i).length : null
          return (
            <button key={i} type="button" role="tab" aria-selected={i === container} className="plan-card__tab" onClick={() => chooseContainer(i)}>
              {translate_current(body_kind(b))} {container_tab_suffix(i, b)}
              {placed !== null && <span className="plan-card__tab-count">{placed}</span>}
            </button>
          )
        })}
      </div>

      {editor.open && current ? (
        <div className="plan-card__editor">
          <Suspense fallback={<p className="plan-card__loading">{t('Открываем 3D-редактор…')}</p>}>{editor.content}</Suspense>
        </div>
      ) : (
        <div className="plan-card__stage" ref={stage}>
          <div className="plan-card__stage-line">
            <span>
              {translate_current(body.name)} · {m.n(body.length, 'length', 1)} × {m.n(body.width, 'length', 1)} × {m.n(body.height, 'length', 1)} {m.u('length')}
            </span>
            <span>{t('{p0} мест', { p0: drawn.length })}</span>
          </div>
          <div className="plan-card__view">
            {is3d ? (
                <LazyScene
                  loading={msg('Загружаем 3D…')}
                  equipment={body}
                  cargo={project.cargo}
                  placements={drawn}
                  selected={selection.unitId}
                  selectedCargo={selection.cargoId}
                  onSelect={selectUnit}
                  view={settings.view}
                  labels={settings.labels}
                  measure={settings.measure}
                  command={command}
                  zoom={zoom}
                  unitSystem={m.system}
                  unitSelector={experience === 'full'}
                  fallback={planView}
                />
            ) : (
              planView
            )}
            {overlay && (
              <div className="plan-card__overlay" role="status">
                {overlay.spinner && <span className="plan-card__spinner" aria-hidden="true" />}
                <strong>{t(overlay.title)}</strong>
                <p>{t(overlay.text)}</p>
                {overlay.actions && (
                  <div className="plan-card__overlay-actions">
                    <Button variant="primary" onClick={props.onCalculate}>
                      {t('Рассчитать загрузку')}
                    </Button>
                    <Button disabled={!props.canPlaceManually} onClick={props.onPlaceManually}>
                      {t('Разместить груз вручную')}
                    </Button>
                  </div>
                )}
              </div>
            )}
          </div>

          <div className="plan-card__toolbar">
            <Segmented label={t('Вид камеры')}>
              {VIEWS.map(({ view, label }) => (
                <Segment key={view} aria-pressed={is3d && settings.view === view} disabled={!is3d} onClick={() => onSettingsChange({ view })}>
                  {t(label)}
                </Segment>
              ))}
            </Segmented>
            <div className="plan-card__actions">
              <Button aria-pressed={settings.labels} title={t('Показать названия')} onClick={() => onSettingsChange({ labels: !settings.labels })}>
                {t('Названия грузов')}
              </Button>
              <Button aria-pressed={settings.measure} title={t('Размеры контейнера')} onClick={() => onSettingsChange({ measure: !settings.measure })}>
                {t('Показать размеры')}
              </Button>
              <IconButton variant="default" disabled={!is3d || zoom >= 3} label={t('Приблизить')} onClick={() => setZoom((z) => stepped_zoom(z, 1))}>
                +
              </IconButton>
              <IconButton variant="default" disabled={!is3d || zoom <= 0.5} label={t('Отдалить')} onClick={() => setZoom((z) => stepped_zoom(z, -1))}>
                −
              </IconButton>
              <Button
                title={t('Сбросить вид')}
                onClick={() => {
                  setZoom(1)
                  if (settings.view !== 'firstPerson') onSettingsChange({ view: 'perspective' })
                  onSelectionChange({ unitId: null, cargoId: null })
                  setCommand({ kind: 'reset' })
                }}
              >
                {t('Сбросить камеру')}
              </Button>
              {props.onScan && (
                <Button disabled={!current || !plan?.placements.length} onClick={props.onScan}>
                  {t('Сканировать код')}
                </Button>
              )}
              <Button onClick={() => void toggleFullScreen()}>
                {t('Полный экран')}
              </Button>
            </div>
          </div>
          {!is3d && experience === 'full' && <PlacedUnitSelector cargo={project.cargo} placements={drawn} selected={selection.unitId} onSelect={selectUnit} />}
          <p className="plan-card__hint">
            {firstPerson
              ? t('WASD — движение · Q/E — высота · правая кнопка — обзор')
              : is3d
                ? t('Перетаскивайте мышью · колесо — масштаб · нажмите на груз')
                : t('Нажмите на место, чтобы увидеть детали · верхние грузы показаны поверх нижних')}
          </p>
        </div>
      )}

      {selectorInCard && <PlacedUnitSelector cargo={project.cargo} placements={drawn} selected={selection.unitId} onSelect={selectUnit} />}

      <dl className="plan-card__figures">
        <div>
          <dt>{t('Заполнение')}</dt>
          <dd>{current ? `${percent_text(figures.fill, locale)} %` : '—'}</dd>
        </div>
        <div>
          <dt>{t('Объём груза')}</dt>
          <dd>
            {m.n(figures.volume, 'volume', 2)} {m.u('volume')}
          </dd>
        </div>
        <div>
          <dt>{t('Вес груза')}</dt>
          <dd>{figures.unknown > 0 ? t('Не задан') : `${m.n(figures.mass, 'mass', 1)} ${m.u('mass')}`}</dd>
        </div>
        <div>
          <dt>{t('По весу')}</dt>
          <dd>
            {figures.weightFill === null
              ? '—'
              : experience === 'simple'
                ? t('{p0} % от грузоподъёмности', { p0: percent_text(figures.weightFill, locale) })
                : t('{p0} % грузоподъёмности', { p0: percent_text(figures.weightFill, locale) })}
          </dd>
        </div>
      </dl>

      <section className="plan-card__loading-order" aria-label={t('Порядок загрузки')}>
        <div className="plan-card__loading-head">
          <h3>{t('Порядок загрузки')}</h3>
          <span>{current ? t('{p0} / {p1} мест', { p0: shown, p1: unitCount }) : t('После расчёта')}</span>
          {group > 1 && <span className="plan-card__group-hint">{t('Воспроизведение группами по {p0} мест', { p0: group })}</span>}
        </div>
        <div className="plan-card__playback">
          <Button onClick={togglePlay} disabled={unitCount === 0}>
            {playing ? t('Пауза загрузки') : t('Воспроизвести загрузку')}
          </Button>
          <IconButton variant="default" label={t('Предыдущее место')} disabled={unitCount === 0} onClick={() => move(-1)}>
            ‹
          </IconButton>
          <input
            type="range"
            className="plan-card__slider"
            aria-label={t('Шаг загрузки')}
            min={0}
            max={Math.max(1, unitCount)}
            value={shown}
            disabled={unitCount === 0}
            onChange={(e) => {
              closeEditor()
              onPlayback({ step: Number(e.target.value), playing: false })
              onSelectionChange({ unitId: null, cargoId: null })
            }}
          />
          <IconButton variant="default" label={t('Следующее место')} disabled={unitCount === 0} onClick={() => move(1)}>
            ›
          </IconButton>
          <Button
            aria-pressed={step === 'all'}
            onClick={() => onPlayback({ step: 'all', playing: false })}
          >
            {t('Все')}
          </Button>
        </div>
        {shownUnit && shownRow && (
          <p className="plan-card__step-info">
            <strong>#{shownUnit.step}</strong> {shownRow.name} · {shownUnit.z < 0.001 ? t('на полу') : t('на опору')}
          </p>
        )}
      </section>
    </section>
  )
}
