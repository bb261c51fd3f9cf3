// Source-language (Russian) texts of the planner core's messages; the dictionaries translate them at display.
// Messages about one cargo row are "{row name}: {text}" and are matched back by the pattern "{p0}: {text}".

// Project validation.
export const INVALID_PROJECT_FORMAT = 'Неверный формат проекта'
export const INVALID_SECURING_DATA = 'Неверные данные справочного расчёта крепления.'
export const INVALID_IDENTIFIER_BINDINGS = 'Неверные привязки внешних кодов.'
export const TOO_MANY_ROWS = 'Проект может содержать не более {p0} позиций груза.'
export const TOO_MANY_SOURCE_UNITS = 'Проект может содержать не более {p0} исходных единиц с учётом содержимого паллет.'
export const INVALID_CATALOG_REFERENCE = 'Неверная ссылка груза на версию общего каталога.'
export const INVALID_PALLET_CONTENTS = 'Неверное содержимое паллет или повторяющаяся исходная единица.'
export const INVALID_PALLET_ASSEMBLY = 'Неверная сборка паллеты: проверьте содержимое, массу, опоры и размеры.'
export const INVALID_FLEET_SETTINGS = 'Неверные сохранённые настройки подбора транспорта.'
export const UNKNOWN_UNIT_SYSTEM = 'Неизвестная система единиц.'
export const UNKNOWN_DOCUMENT_LANGUAGE = 'Неизвестный язык документов.'
export const UNKNOWN_SECOND_DOCUMENT_LANGUAGE = 'Неизвестный второй язык документов.'
export const INVALID_PLANNING_NOTES = 'Сохранённые пожелания: до 20 записей по 500 символов'
export const CONTAINER_LIST_MISMATCH = 'Список контейнеров должен соответствовать их количеству'
export const FLOOR_PRESSURE_POSITIVE = 'Предел давления на пол должен быть положительным'
export const VEHICLE_FIGURES_POSITIVE = 'Размеры и грузоподъёмность транспорта должны быть больше нуля'
export const TRANSPORT_QUANTITY_RANGE = 'Количество транспорта: от 1 до 10'
export const GAP_RANGE = 'Зазор: от 0 до 50 см'
export const CARGO_IDS_UNIQUE = 'Идентификаторы грузов должны быть уникальными'
export const CARGO_NAME_REQUIRED = 'Укажите название каждого груза'
export const ROW_DIMENSIONS_POSITIVE = '{p0}: размеры должны быть больше нуля'
export const ROW_UNKNOWN_SHAPE = '{p0}: неизвестная форма'
export const ROW_CYLINDER_WIDTH = '{p0}: ширина цилиндра должна совпадать с его диаметром'
export const ROW_QUANTITY_RANGE = '{p0}: количество от 1 до {p1}'
export const ROW_WEIGHT_NEGATIVE = '{p0}: вес не может быть отрицательным'
export const ROW_PLACEMENT_RULES = '{p0}: неверные правила размещения'
export const ROW_INVALID_COLOR = '{p0}: неверный цвет'
export const ROW_INVALID_TOP_LOAD = '{p0}: неверная нагрузка сверху'
export const ROW_UNKNOWN_ROTATION = '{p0}: неизвестное правило поворота'
export const ROW_MASS_CENTER_OUTSIDE = '{p0}: центр тяжести должен находиться в пределах исходных размеров'
export const ROW_BEARING_AREA =
  '{p0}: площадь опоры задаётся для коробки с сохранённым верхом и не превышает площадь основания'
export const ROW_UNKNOWN_CYLINDER_KIND = '{p0}: неизвестный тип цилиндра'
export const ROW_UNLOAD_ORDER_RANGE = '{p0}: порядок выгрузки от 0 до 99'
export const TOO_MANY_UNITS = 'Один проект поддерживает не более {p0} единиц груза'
export const UNKNOWN_STRATEGY = 'Неизвестная стратегия'
export const UNKNOWN_DISTRIBUTION = 'Неизвестный способ распределения'
export const UNKNOWN_ORDER_MODE = 'Неизвестный приоритет списка'
export const INVALID_BALANCE_CENTER = 'Неверное правило центра тяжести'
export const INVALID_FLOOR_FIRST = 'Неверный приоритет пола'
export const CLEARANCES_RANGE = 'Технологические зазоры: от 0 до 50 см'
export const UNKNOWN_LOADING_MODE = 'Неизвестный способ загрузки'
export const HANDLING_LIFT_RANGE = 'Запас на подъём: от 0 до 100 см'
export const STABILITY_ACCELERATION_RANGE = 'Расчётное ускорение: больше 0 и не более 5 g'
export const WEIGHTS_REQUIRED = 'Для распределения по весу укажите вес всех грузов и ненулевую общую массу'
export const INVALID_FIXED_PLACEMENTS = 'Неверные закреплённые места'
export const FIXED_PLACEMENTS_MISMATCH = 'Закреплённые позиции не соответствуют грузу'
export const FIXED_LAYOUT_INVALID = 'Закреплённая раскладка нарушает габариты, опору, правила или ограничения по весу'

// Pallet records.
export const PALLET_HEIGHT_ABOVE_DECK = 'Высота паллеты должна включать место над настилом'

// Axle model.
export const REAR_SUPPORT_BEHIND_FRONT = 'Задняя опора должна находиться позади передней.'
export const TRACTOR_ONLY_SEMITRAILER = 'Параметры тягача применимы только к полуприцепам.'
export const INVALID_AXLE_MODEL = 'Неверная модель осей: проверьте положения, массы и допустимые нагрузки.'

// Container balance profile.
export const INVALID_BALANCE_PROFILE =
  'Неверный профиль балансировки контейнера: проверьте пределы, массу тары и центр тяжести тары.'
export const CTU_PROFILE_SEA_ONLY =
  'Профиль CTU 2014 доступен только для морского контейнера из каталога. Для другого транспорта используйте собственные пределы.'
export const TARE_CENTER_OUTSIDE = 'Центр тяжести тары должен находиться в пределах габаритов транспорта.'

// Securing cases and identifier bindings (schema issues).
export const DUPLICATE_SECURING_CASE = 'Повторяющийся идентификатор случая крепления'
export const DUPLICATE_IDENTIFIER_BINDING = 'Повторная привязка внешнего кода к единице груза'
export const NON_CANONICAL_IDENTIFIER = 'Внешний код должен быть каноническим и действительным'

// External codes.
export const ENTER_EXTERNAL_CODE = 'Введите внешний код.'
export const EXTERNAL_CODE_TOO_LONG = 'Внешний код слишком длинный.'
export const EXTERNAL_CODE_UNSAFE = 'Внешний код содержит неподдерживаемые символы.'
export const COMPOSITE_GS1_UNSUPPORTED =
  'Составные данные GS1 и GS1 Digital Link пока не поддерживаются. Введите отдельный SSCC.'
export const LOADING_QR_NOT_ASSIGNABLE = 'QR-код с параметрами загрузки нельзя назначить внешним кодом.'
export const SSCC_DIGITS = 'SSCC должен содержать ровно 18 цифр.'
export const SSCC_CHECK_DIGIT = 'Неверная контрольная цифра SSCC.'

// Stored plans.
export const SAVED_LAYOUT_DAMAGED = 'Сохранённая раскладка повреждена'

// Moving a placed unit.
export const RECALCULATE_FIRST = 'Сначала пересчитайте план'
export const REMOVE_PIN_FIRST = 'Сначала снимите закрепление этого места.'
export const SPECIFY_COORDINATES = 'Укажите правильные координаты'
export const SPACE_NOT_FOUND = 'Место не найдено'
export const ROTATION_PROHIBITED = 'Этот поворот запрещён правилами груза'
export const LARGE_LAYOUT_BOXES_ONLY = 'Раскладки более чем из {p0} размещённых единиц пока поддерживают только коробки без паллет.'
export const POSITION_INVALID = 'В этом положении есть пересечение, выход за границы или нет полной опоры.'
export const MOVE_LEAVES_UNSUPPORTED = 'Это перемещение оставляет другой груз без опоры. Сначала переместите верхний груз.'

// Loading sequence.
export const STRAIGHT_SEQUENCE_NOT_FOUND = 'Последовательность прямой подачи через дверь не найдена.'
export const LARGE_LAYOUT_SUPPORT_ORDER =
  'Это изменение требует нового порядка опоры для большой раскладки. Сначала уберите верхние единицы, затем разместите их снова.'
export const SEQUENCE_SUPPORT_MISSING = 'Не удалось построить последовательность загрузки: нет опоры'

/** Fills {p0}, {p1}, ... with the given values. */
export function fill(text: string, ...params: (string | number)[]): string {
  return text.replace(/\{p(\d)\}/g, (whole, index: string) => {
    const value = params[Number(index)]
    return value === undefined ? whole : String(value)
  })
}

/** A planner failure carrying its source-language message. */
export class PlannerError extends Error {
  override name = 'PlannerError'
}
