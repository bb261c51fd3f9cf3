// Source texts of the pallet dialogs that are chosen in code before they are shown.

import { msg } from '../../engine/i18n/messages'

export const APPLY_FAILED = msg('Не удалось сохранить паллетирование. Исходный груз не изменён.')
export const SUPPORT_AREA_INVALID = msg('Измеренная площадь опоры должна быть положительной и не больше площади паллеты.')
export const GROSS_MASS = msg('Масса брутто: {p0} кг')
export const GROSS_MASS_UNKNOWN = msg('Масса брутто неизвестна; известная часть: {p0} кг')
export const DIMENSIONS = msg('Размеры: {p0} × {p1} × {p2} см')
