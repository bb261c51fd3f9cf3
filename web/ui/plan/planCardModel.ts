// The rules behind the plan card, kept out of the components: what the overlay says, how the
// container tabs read, which units are drawn and the zoom steps.

import { find_preset } from '../../engine/core/catalogue'
import type { Equipment, Placement, Plan } from '../../engine/core/model'
import { msg } from '../../engine/i18n'

export type PlanStatus = 'current' | 'stale' | 'missing' | 'busy'

export const MIN_VIEW_ZOOM = 0.5
export const MAX_VIEW_ZOOM = 3
export const VIEW_ZOOM_STEP = 0.2

export function stepped_zoom(zoom: number, direction: 1 | -1): number {
  const next = Math.round((zoom + direction * VIEW_ZOOM_STEP) * 10) / 10
  return Math.min(MAX_VIEW_ZOOM, Math.max(MIN_VIEW_ZOOM, next))
}

export interface OverlayTexts {
  title: string
  text: string
  spinner: boolean
  actions: boolean
}

/** The overlay over a plan that is not current, as source texts; null while the plan is current. */
export function plan_overlay(status: PlanStatus, floorMismatch: boolean, hasUnits: boolean): OverlayTexts | null {
  switch (status) {
    case 'current':
      return null
    case 'busy':
      return { title: msg('Подбираем места для груза…'), text: msg('Проверяем размеры, опору и правила размещения.'), spinner: true, actions: false }
    case 'stale':
      return {
        title: msg('План требует пересчёта'),
        text: floorMismatch ? msg('Сохранённая раскладка не подтверждает приоритет пола. Пересчитайте её.') : msg('Данные изменились. Пересчитайте загрузку.'),
        spinner: false,
        actions: hasUnits,
      }
    case 'missing':
      return {
        title: msg('Здесь появится ваша загрузка'),
        text: msg('Добавьте груз, выберите транспорт и нажмите «Рассчитать загрузку».'),
        spinner: false,
        actions: hasUnits,
      }
  }
}

/** "Vehicle" for a road body, "Container" otherwise, as a source text. */
export function body_kind(body: Pick<Equipment, 'preset'>): string {
  return find_preset(body.preset)?.category === 'road' ? msg('Машина') : msg('Контейнер')
}

/** "01 · 40HC": the container's number and its preset key. */
export function container_tab_suffix(index: number, body: Pick<Equipment, 'preset'>): string {
  return `${String(index + 1).padStart(2, '0')} · ${body.preset.toUpperCase()}`
}

/** The placements of one container, in their stored order; none unless the plan is current. */
export function container_placements(plan: Plan | undefined, current: boolean, container: number): Placement[] {
  if (!plan || !current) return []
  return plan.placements.filter((p) => p.container === container)
}
