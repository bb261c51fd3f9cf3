// Source-language (Russian) texts of pallet building: its refusals, warnings, the misfit reason and the
// name of a new pallet row. They travel in this form and are translated only when shown.

import { msg } from '../i18n/messages'

export const PALLET_SPEC_INVALID = msg('Проверьте размеры, высоту, массу и ограничения паллеты.')
export const PALLET_TARE_REQUIRED = msg('Перед расчётом укажите массу пустой паллеты.')
export const PALLET_GROSS_ABOVE_TARE = msg('Максимальная масса брутто должна превышать массу пустой паллеты.')
export const PALLET_SELECT_CARGO = msg('Выберите груз для паллетирования.')
export const PALLET_SELECT_BOXES = msg('Для паллетирования выберите обычный прямоугольный груз.')
export const PALLET_UNPIN_FIRST = msg('Сначала снимите закрепление с выбранного груза.')
export const PALLET_TOO_MANY = msg('В проекте слишком много паллет.')
export const PALLET_VALIDATION_FAILED = msg('Сборка паллеты не прошла проверку. Исходный груз сохранён.')
export const PALLET_UNITS_LOST = msg('Не удалось сохранить все исходные единицы. Паллетирование не применено.')
export const PALLET_MISFIT = msg('Не помещается на паллету с учётом заданных размеров, опоры или ограничений известной массы.')

export const PALLET_WARNING_UNKNOWN_WEIGHT = msg(
  'Масса некоторых коробок неизвестна: масса брутто и центр тяжести этих паллет не подтверждены. Проверяется только известная масса.',
)
export const PALLET_WARNING_FLOOR_ONLY = msg(
  'Правило «только на пол» относится к нижнему ярусу на настиле паллеты. Готовая паллета ставится на пол транспорта.',
)
export const PALLET_WARNING_CHECK_SEPARATELY = msg(
  'Прочность настила, крепление коробок и пригодность паллеты проверьте отдельно. Максимальные масса и высота задаются пользователем.',
)

/** The name of a new pallet row; {p0} is its number. */
export const PALLET_NAME = msg('Паллета {p0}')
