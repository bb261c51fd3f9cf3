// The source texts of the editor's changes: pins, the manual build, editor commits and the position dialog.

import { msg } from '../../engine/i18n/messages'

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
