// Source-language (Russian) texts of the load analyses: axle loads, container balance and cargo securing.
// The reports carry these texts; the dictionaries of the "analyses" area translate them at display.

/** Shared by the three analyses: the plan is missing or no longer belongs to the project. */
export const PLAN_NOT_CURRENT = 'Сначала рассчитайте актуальный план.'

// Axle loads: reasons.
export const AXLE_NOT_CONFIGURED = 'Модель осей не задана.'
export const AXLE_UNKNOWN_VEHICLE = 'Неизвестное транспортное средство для расчёта осевых нагрузок.'
export const AXLE_INVALID_INPUT = 'Неверные исходные данные для расчёта осевых нагрузок.'
export const AXLE_INPUTS_MISSING =
  'Нагрузки не рассчитаны: укажите массы всех размещённых единиц, массу и центр тяжести порожнего транспорта и положения опор.'
export const TRACTOR_INPUTS_MISSING =
  'Нагрузки тягача не рассчитаны: укажите его колёсную базу, положение седельно-сцепного устройства и нагрузки на оси без груза.'

// Axle loads: warnings, the three base warnings first.
export const AXLE_ESTIMATE_WARNING = 'Расчётные значения. Проверьте нагрузки взвешиванием и по документам транспортного средства.'
export const AXLE_GROUP_WARNING =
  'Для группы осей рассчитывается только общая нагрузка на группу; распределение между отдельными осями не моделируется.'
export const AXLE_DYNAMICS_WARNING = 'Динамика движения, крепление груза и поперечное распределение нагрузки не моделируются.'
export const AXLE_UPLIFT_WARNING =
  'Обнаружена отрицательная реакция опоры: проверьте размещение груза и модель транспортного средства.'
export const AXLE_OVER_WARNING = 'Некоторые заданные допустимые нагрузки превышены.'
export const AXLE_LIMITS_MISSING_WARNING =
  'Для некоторых осей или полных масс не заданы пределы. Проверка соответствия неполная.'
export const AXLE_UNPLACED_WARNING = 'Учтён только размещённый груз. Неразмещённые единицы не входят в осевые нагрузки.'

// Axle loads: row labels.
export const KINGPIN_LOAD = 'Нагрузка на шкворень'
export const SEMITRAILER_AXLE_GROUP = 'Группа осей полуприцепа'
export const TRAILER_GROSS_MASS = 'Полная масса прицепа'
export const FRONT_AXLE_GROUP = 'Передняя ось / группа'
export const REAR_AXLE_GROUP = 'Задняя ось / группа'
export const VEHICLE_GROSS_MASS = 'Полная масса транспортного средства'
export const TRACTOR_FRONT_AXLE = 'Передняя ось тягача'
export const TRACTOR_DRIVE_AXLE = 'Ведущая ось / группа тягача'
export const TRACTOR_GROSS_MASS = 'Полная масса тягача'
export const COMBINATION_GROSS_MASS = 'Полная масса автопоезда'

/** Shared status text: the balance rows and the securing cases that cannot be judged. */
export const INSUFFICIENT_DATA = 'Недостаточно данных для проверки'

// Container balance: reasons.
export const BALANCE_UNKNOWN_CONTAINER = 'Неизвестная транспортная единица для проверки балансировки.'
export const BALANCE_INVALID_INPUT = 'Неверные исходные данные для проверки балансировки.'
export const BALANCE_LAYOUT_INVALID = 'Сохранённая раскладка не прошла проверку.'
export const BALANCE_NO_CARGO = 'В этой транспортной единице нет размещённого груза.'
export const BALANCE_MASS_UNKNOWN = 'Центр тяжести не подтверждён: укажите массу каждой размещённой единицы.'
export const BALANCE_PLACED_ONLY = 'Балансировка показана только для размещённого груза; некоторые единицы не размещены.'
export const BALANCE_ZERO_MASS = 'При нулевой общей массе центр тяжести груза и доли массы не определены.'

/** Display texts of the balance panel and report. */
export const BALANCE_TEXTS = Object.freeze({
  title: 'Балансировка груза в контейнере',
  rows: Object.freeze({
    longitudinal: 'Продольное смещение ЦТ',
    transverse: 'Поперечное смещение ЦТ',
    vertical: 'Высота ЦТ относительно высоты контейнера',
    'half-mass': 'Наибольшая доля массы в половине длины',
  }),
  statuses: Object.freeze({
    within: 'В пределах выбранного ориентира',
    over: 'Выбранный ориентир превышен',
    unknown: INSUFFICIENT_DATA,
    'not-set': 'Предел не задан',
  }),
  notes: Object.freeze({
    notPermission: 'Рассчитано по размещённому грузу; это не разрешение на подъём или перевозку.',
    cornersNotCalculated: 'Реакции в четырёх углах при подъёме не рассчитывались.',
    axes: 'X — от глухого торца, Y — от боковой стенки, Z — от пола.',
    crossing: 'Единицы пересекают середину: распределение их массы между половинами неизвестно.',
    unknownMass: 'Доли массы по половинам не определены: у некоторых единиц неизвестна масса.',
    ctuReference: 'Профиль CTU 2014 — справочный ориентир. Условия оператора и применимую редакцию проверьте отдельно.',
    savedPlan: 'Балансировка следует сохранённому плану; отметки фактической загрузки её не меняют.',
    zeroMass: BALANCE_ZERO_MASS,
  }),
})

// Cargo securing: binding and staleness.
export const SELECT_PLACED_UNIT = 'Выберите размещённую единицу груза.'
export const SECURING_UNIT_NOT_PLACED = 'Единица груза больше не размещена в этом плане.'
export const SECURING_BIND_AGAIN = 'Проверьте исходные данные и заново привяжите случай к текущему плану.'
export const SECURING_PHYSICS_CHANGED = 'Физические условия изменились. Заново привяжите случай к плану.'

// Cargo securing: reasons a case lies outside the model.
export const SECURING_SCOPE_BOX = 'Модель ограничена одной отдельной жёсткой коробкой в вертикальном положении без паллеты.'
export const SECURING_SCOPE_FLOOR = 'Модель ограничена грузом на полу.'
export const SECURING_SCOPE_BEARING = 'Указанная площадь опоры не подтверждает сплошное прямоугольное основание.'
export const SECURING_SCOPE_ON_TOP = 'Груз на этой единице или над ней выходит за рамки этой модели.'
export const SECURING_LC_STF = 'Проверьте LC и STF по маркировке: справочная модель требует STF от 10% до 50% от LC.'
export const SECURING_LEGS = 'Измеренное натяжение в каждой ветви должно быть положительным и не более 50% от LC.'
export const SECURING_ANGLE = 'Угол ремня через верх груза вне диапазона справочной модели 30–90°.'
export const SECURING_ZERO_FRICTION = 'При нулевом трении ремни через верх груза не дают расчётного сопротивления сдвигу.'
export const SECURING_TIPPING = 'Устойчивость без ремней не подтверждена. Эта модель не рассчитывает крепление от опрокидывания.'
export const SECURING_STRAP_LIMIT = 'Количество ремней выходит за пределы справочного модуля.'
export const SECURING_ANCHORS =
  'Эта ограниченная схема требует двух отдельных точек крепления на каждый ремень, каждая с допустимым усилием не менее LC.'

// Cargo securing: missing inputs, in the order they are listed.
export const MISSING_UNIT_MASS = 'Положительная масса единицы груза'
export const MISSING_PROFILE = 'Справочный профиль крепления'
export const MISSING_VEHICLE_REFERENCE = 'Документ или идентификатор транспортного средства'
export const MISSING_FRICTION = 'Коэффициент трения и его источник'
export const MISSING_LC_STF = 'LC, STF и документация ремня'
export const MISSING_PRETENSION = 'Измеренное натяжение в обеих ветвях и его источник'
export const MISSING_ANGLE = 'Угол ремня к полу'
export const MISSING_ANCHORS = 'Количество, допустимое усилие и документация точек крепления'
export const MISSING_MINIMUM = 'Минимальное количество ремней по требованию оператора и его источник'

/** The conditions a user confirms, in member order of the case's `confirmations`. */
export const CONFIRMATION_TEXTS = Object.freeze({
  roadMode: 'Автомобильный участок перевозки',
  rigidBody: 'Одна отдельная жёсткая коробка',
  fullBaseContact: 'Полный контакт основания с полом',
  packagingAndEdges: 'Прочность упаковки и защита кромок',
  independentAnchors: 'Независимые точки крепления',
  symmetricPaths: 'Симметричное расположение ремней',
  forwardToClosedEnd: 'Направление вперёд — к глухому торцу',
})

/** Display texts of the securing panel and report. */
export const SECURING_TEXTS = Object.freeze({
  title: 'Справочный расчёт крепления',
  profile: 'Справочный профиль IRU 2014 для автомобильных перевозок',
  statuses: Object.freeze({
    incomplete: INSUFFICIENT_DATA,
    stale: 'Сверьте измерения с текущим планом.',
    unsupported: 'Этот случай выходит за рамки расчётной модели.',
    'reference-calculated': 'Справочная оценка, а не подтверждение крепления.',
  }),
  directions: Object.freeze({
    forward: 'Вперёд (к глухому торцу)',
    rearward: 'Назад (к дверям)',
    left: 'Сдвиг влево',
    right: 'Сдвиг вправо',
  }),
  notes: Object.freeze({
    slidingOnly:
      'Оценка охватывает только сдвиг одной устойчивой коробки при подтверждённых условиях. Безопасность перевозки не подтверждается.',
    savedPlan: 'Это расчёт для сохранённого плана, а не подтверждение фактически установленных ремней.',
    alternatives: 'Случаи — отдельные альтернативы. Количество ремней и прочность крепления между альтернативами не суммируются.',
    lcStf: 'LC — допустимое усилие; STF — натяжение по маркировке. Ни то ни другое не является массой груза или разрывным усилием.',
  }),
  /** {p0}: the reference strap count. */
  count: 'Справочное количество ремней: {p0}',
  countUndetermined: 'Количество ремней не определено.',
})
