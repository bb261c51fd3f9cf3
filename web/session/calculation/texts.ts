// The source texts of calculation runs and accepted results: notices, refusals and the calculate button.

import { msg } from '../../engine/i18n/messages'

export const FIRST_ADD_CARGO = msg('Сначала добавьте груз')
export const CALCULATION_FAILED = msg('Расчёт не удался. Попробуйте ещё раз.')
export const PLACED_SOME = msg('Размещено {p0} из {p1}. Проверьте оставшиеся места.')
export const PLACED_ALL = msg('Размещены все места: {p0}')
export const SEARCH_INTERRUPTED = msg('Поиск прерван. Текущий план сохранён.')
export const SEARCH_STOPPED = msg('Поиск остановлен. Текущий план сохранён.')
export const DATA_CHANGED = msg('Данные изменились. Запустите поиск заново.')
export const WAIT_FOR_SAVING = msg('Дождитесь окончания сохранения и повторите изменение.')
export const IMPROVEMENT_ACCEPTED = msg('Улучшение принято. Предыдущая раскладка сохранена в истории.')
export const AXLE_BALANCE_ACCEPTED = msg('Балансировка по осям применена. Предыдущий план сохранён в истории.')
export const FLEET_APPLIED = msg('Транспорт и раскладка применены. Предыдущий план сохранён в истории.')
export const PALLET_PROJECT_CHANGED = msg('Проект изменился. Пересчитайте паллетный план.')
export const PALLET_UNITS_CHANGED = msg('Состав груза изменился. Исходный груз сохранён.')
export const PALLETS_SAVED = msg('Паллеты сохранены. Рассчитайте их размещение в транспорте.')
export const SECURING_SAVED = msg('Обновлены случаи справочного расчёта крепления')
export const UNIT_CODES_SAVED = msg('Обновлены внешние коды грузовых мест')
export const BASE_UNPIN_REFUSED = msg(
  'Нельзя снять закрепление опоры отдельно от верхнего места. Сначала снимите верхнее закрепление.',
)
export const PIN_REMOVED = msg('Закрепление снято')
export const PIN_ADDED = msg('Положение закреплено. Всего закреплено мест: {p0}')
export const MANUAL_BUILD_STARTED = msg(
  'Контейнеры очищены. Выберите груз и разместите его в сцене. Предыдущая загрузка сохранена в истории.',
)
export const MANUAL_BUILD_FAILED = msg('Не удалось начать ручную загрузку.')
export const EDITOR_PLAN_CHANGED = msg('План изменился. Откройте редактор заново.')
export const POSITION_SAVED = msg('Положение сохранено. Последовательность загрузки обновлена.')
export const MANUAL_LOAD_SAVED = msg('Ручная загрузка сохранена.')
export const INVALID_POSITION = msg('Недопустимое положение')

// The calculate button. While a run holds the worker slot the button stops it; it never undoes an edit,
// so its text is its own and not the Edit menu's "Undo".
export const CALCULATE_LOADING = msg('Рассчитать загрузку')
export const RECALCULATE = msg('Пересчитать')
export const CANCEL_RUN = msg('Отменить расчёт')
