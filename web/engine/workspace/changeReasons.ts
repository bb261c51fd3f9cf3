// Why a version of a project's layout history exists. Reasons are stored as source-language texts with
// their parameter filled in, so a history reads correctly in every interface language; they are translated
// only when shown, by the translation lookup's pattern matching.
import { fill, MAX_TEXT_LENGTH, type Project } from '../core'
import type { LanguageCode } from '../i18n/languages'
import { msg } from '../i18n/messages'
import type { TranslationRuntime } from '../i18n/runtime'

export const REASON_STATE_BEFORE = msg('Состояние до изменений')
export const REASON_RECALCULATED = msg('Пересчитана загрузка')
export const REASON_UNDO = msg('Отменено изменение')
export const REASON_REDO = msg('Повторено изменение')
export const REASON_FLEET_APPLIED = msg('Применён подобранный транспорт')
export const REASON_AXLE_BALANCING = msg('Принята балансировка по осям')
export const REASON_AXLE_SETTINGS = msg('Обновлены параметры осей')
export const REASON_SECURING_CASES = msg('Обновлены случаи справочного расчёта крепления')
export const REASON_UNIT_CODES = msg('Обновлены внешние коды грузовых мест')
export const REASON_PINNED = msg('Закреплено положение')
export const REASON_UNPINNED = msg('Снято закрепление')
export const REASON_MANUAL_BUILD = msg('Начата ручная сборка загрузки')
export const REASON_EDITOR_MOVE = msg('Перемещение в 3D-редакторе')
export const REASON_EDITOR_ADD = msg('Ручное добавление груза')
export const REASON_EDITOR_REMOVE = msg('Ручное удаление груза')
export const REASON_POSITION_DIALOG = msg('Ручное перемещение груза')
export const REASON_AI_ACCEPTED = msg('Приняты изменения личного AI')
export const REASON_TEAM_VERSION = msg('Открыта версия облачной команды')

export const REASON_IMPROVEMENT = msg('Принято улучшение: {p0}')
export const REASON_VERSION_RESTORED = msg('Восстановлена версия {p0}')
export const REASON_SHARED_VERSION = msg('Открыта общая версия {p0}')
export const REASON_CARGO_ADDED = msg('Добавлен груз: {p0}')
export const REASON_CARGO_REMOVED = msg('Удалён груз: {p0}')
export const REASON_CARGO_CHANGED = msg('Изменён груз: {p0}')
export const REASON_CARGO_ORDER = msg('Изменён порядок грузов')
export const REASON_TRANSPORT = msg('Изменён транспорт')
export const REASON_CONDITIONS = msg('Изменены условия размещения')

// A history entry's texts are limited to 20,000 characters; a parameter as long as that (two row names,
// an optimiser title) must not make the commit of an ordinary edit fail, so the stored text is cut.
function stored(pattern: string, value: string | number): string {
  const text = fill(pattern, value)
  if (text.length <= MAX_TEXT_LENGTH) return text
  const cut = text.slice(0, MAX_TEXT_LENGTH)
  // Never leave half of a surrogate pair at the end.
  return /[\uD800-\uDBFF]$/.test(cut) ? cut.slice(0, -1) : cut
}

export function improvement_reason(title: string): string {
  return stored(REASON_IMPROVEMENT, title)
}

/**
 * A stored reason in the interface language. The optimiser's reason carries the found variant's title in
 * the source language, so that title is looked up too; every other parameter (a row name) is the user's
 * own text and is kept as typed.
 */
export function reason_for_display(runtime: Pick<TranslationRuntime, 'translate' | 'reverse_lookup'>, language: LanguageCode, reason: string): string {
  const { key, parameters } = runtime.reverse_lookup(reason.trim())
  if (key === REASON_IMPROVEMENT && parameters.p0 !== undefined) {
    return runtime.translate(language, key, { p0: runtime.translate(language, parameters.p0) })
  }
  return runtime.translate(language, reason)
}

export function restored_version_reason(number: number): string {
  return stored(REASON_VERSION_RESTORED, number)
}

export function shared_version_reason(number: number): string {
  return stored(REASON_SHARED_VERSION, number)
}

type Row = Project['cargo'][number]

function firstTwoNames(rows: readonly Row[]): string {
  return rows
    .slice(0, 2)
    .map((r) => r.name)
    .join(', ')
}

/** The stored reason of a project edit, from the project before and after it: the first rule that applies. */
export function history_change_reason(before: Project, after: Project): string {
  const beforeIds = new Map(before.cargo.map((r) => [r.id, r]))
  const afterIds = new Set(after.cargo.map((r) => r.id))
  const added = after.cargo.filter((r) => !beforeIds.has(r.id))
  if (added.length > 0) return stored(REASON_CARGO_ADDED, firstTwoNames(added))
  const removed = before.cargo.filter((r) => !afterIds.has(r.id))
  if (removed.length > 0) return stored(REASON_CARGO_REMOVED, firstTwoNames(removed))
  // A row kept as the same object is unchanged; only replaced rows (notes may be long) are written out.
  const changed = after.cargo.filter((r) => r !== beforeIds.get(r.id) && JSON.stringify(r) !== JSON.stringify(beforeIds.get(r.id)))
  if (changed.length > 0) return stored(REASON_CARGO_CHANGED, firstTwoNames(changed))
  const positions = Math.max(before.cargo.length, after.cargo.length)
  for (let i = 0; i < positions; i++) if (before.cargo[i]?.id !== after.cargo[i]?.id) return REASON_CARGO_ORDER
  if (JSON.stringify(before.equipment) !== JSON.stringify(after.equipment) || JSON.stringify(before.containers) !== JSON.stringify(after.containers)) {
    return REASON_TRANSPORT
  }
  return REASON_CONDITIONS
}
