// Source texts of the securing and unit codes panels that are chosen in code before they are shown.

import { msg } from '../../engine/i18n/messages'

export const CASE_NOT_SAVED = msg('Случай не сохранён. План или рабочая область изменились.')
export const CODE_NOT_SAVED = msg('Код не сохранён. План или рабочая область изменились.')
export const CASE_FIELDS_INVALID = msg('Проверьте поля случая: неизвестные значения оставьте пустыми.')
export const CASE_PLAN_CHANGED = msg('План изменился. Откройте случай заново.')
export const CASE_BIND_FAILED = msg('Не удалось сверить случай с планом. Сначала рассчитайте текущую схему загрузки.')
export const CASE_CHECKED = msg('Случай проверен по выбранной схеме загрузки; сохраните изменения.')
export const CASE_UNCHECKED = msg('Измерения ещё не сверены с текущей схемой загрузки.')
export const CODE_PLAN_CHANGED = msg('План изменился. Откройте назначение кода заново.')
export const CODE_VALIDATED = msg('Код проверен. Подтвердите назначение отдельной кнопкой.')
export const CAMERA_UNAVAILABLE = msg('Камера недоступна. Введите код или используйте USB/Bluetooth-сканер.')
export const NEW_CASE = msg('Новый случай крепления')
export const VEHICLE = msg('Транспорт {p0}')

export const KIND_NAMES = Object.freeze({ sscc: msg('SSCC'), barcode: msg('Штрихкод или внешний код') })
export const BADGE_KIND_NAMES = Object.freeze({ sscc: msg('SSCC'), barcode: msg('Штрихкод') })
