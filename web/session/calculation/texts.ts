// The source texts of the packing runs and their accepted results: notices, refusals and the calculate button.

import { msg } from '../../engine/i18n/messages'

export { DATA_CHANGED, FIRST_ADD_CARGO } from '../shared/texts'
export const CALCULATION_FAILED = msg('Расчёт не удался. Попробуйте ещё раз.')
export const PLACED_SOME = msg('Размещено {p0} из {p1}. Проверьте оставшиеся места.')
export const PLACED_ALL = msg('Размещены все места: {p0}')
export const SEARCH_INTERRUPTED = msg('Поиск прерван. Текущий план сохранён.')
export const SEARCH_STOPPED = msg('Поиск остановлен. Текущий план сохранён.')
export const IMPROVEMENT_ACCEPTED = msg('Улучшение принято. Предыдущая раскладка сохранена в истории.')
export const AXLE_BALANCE_ACCEPTED = msg('Балансировка по осям применена. Предыдущий план сохранён в истории.')

// The calculate button. While a run holds the worker slot the button stops it; it never undoes an edit,
// so its text is its own and not the Edit menu's "Undo".
export const CALCULATE_LOADING = msg('Рассчитать загрузку')
export const RECALCULATE = msg('Пересчитать')
export const CANCEL_RUN = msg('Отменить расчёт')
