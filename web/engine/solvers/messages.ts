// Source-language (Russian) texts of the solvers: failures, unplaced reasons, plan issues and assumptions.
// They are stored and handed around in this form and translated only when shown.

import { msg } from '../i18n/messages'

export const GENERAL_SOLVER_LIMIT = msg(
  'Автоматическое планирование более {p0} единиц требует полной раскладки одинаковых коробок. Измените транспорт или ограничения либо постройте план вручную.',
)

export const NO_LOCATION_FOUND = msg('Не найдено место с учётом опоры, ориентации, зазоров, способа подачи и ограничения веса')
export const DOES_NOT_FIT_DIMENSIONS = msg('Не проходит по габаритам транспорта или дверного проёма')

export const ISSUE_LOADING = msg('{p0}, единица {p1}: прямая подача через дверь в заданном порядке не подтверждена.')
export const ISSUE_ROLL = msg('{p0}: требуются проверенные противооткатные упоры и крепление.')
export const ISSUE_TIPPING = msg(
  '{p0}: запас устойчивости от опрокидывания при заданном ускорении {p1} g не подтверждён; требуется расчёт крепления.',
)
export const ISSUE_BEARING_UNKNOWN = msg('{p0}: укажите фактическую площадь опоры, чтобы проверить давление на пол.')
export const ISSUE_PRESSURE = msg('{p0}: расчётное давление на пол превышает заданный предел.')

export const ASSUMPTION_UNIFORM_DENSITY = msg('Для груза без заданного центра тяжести принята равномерная плотность.')
export const ASSUMPTION_NO_ACCELERATION = msg('Расчётное ускорение не задано: устойчивость при перевозке не оценивалась.')
export const ASSUMPTION_TIPPING_MODEL = msg(
  'Опрокидывание проверяется для прямоугольных оснований при вертикальной нагрузке 1 g без крепления; реальные опоры и податливость не моделируются.',
)
export const ASSUMPTION_DOOR_MODEL = msg(
  'Проём считается расположенным по центру торца. Проход проверяется для прямой подачи без поворотов; размеры и кинематика погрузчика не моделируются.',
)
export const ASSUMPTION_SECURING = msg('Крепёж, трение и прочность опор требуют отдельных исходных данных и проверки.')

/** The reply text of a failure that carries no message of its own. */
export const CALCULATION_ERROR = msg('Ошибка расчёта')
