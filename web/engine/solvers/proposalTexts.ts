// Source-language (Russian) texts of the assistant's proposals: the reply rules, every refusal of applying a
// proposal and the change lines. They travel in this form and are translated only when shown.

import { msg } from '../i18n/messages'

export const AI_REPLY_CONTRADICTORY = msg(
  'AI дал противоречивый ответ: он добавил действие к обычному ответу. Текущий план сохранён. Уточните запрос в следующем сообщении.',
)
export const AI_PROPOSAL_NEEDS_ACTIONS = msg('Для перестановки нужны конкретные действия без нерешённых уточнений.')
export const AI_RELOCATE_WITH_GOAL = msg('Точные перестановки и глобальный поиск выполняются отдельными запросами.')
export const AI_RESTORE_ALONE = msg('Восстановление версии выполняется отдельно.')

export const PROPOSAL_WORKER_FAILED = msg('Не удалось подготовить предложение')
export const PROPOSAL_CANCELLED = msg('Расчёт предложения отменён.')
export const PROPOSAL_TOO_LONG = msg('Поиск занял слишком много времени. Текущий план сохранён. Уточните группу груза.')
export const VERSION_NOT_FOUND = msg('Указанная версия не найдена')

export const NOT_A_PROPOSAL = msg('В этом ответе нет предложения по перестановке.')
export const RESTORE_SEPARATE = msg('Восстановление версии выполняется отдельным предложением.')
export const SETTING_NEEDS_TOGGLE = msg('Правило требует переключателя да/нет.')
export const SETTING_UNKNOWN_VALUE = msg('Неизвестное значение настройки.')
export const CONTAINER_UNKNOWN = msg('Неизвестный контейнер или тип.')
export const MEMORY_MISSING = msg('Такого сохранённого пожелания нет.')
export const PROPOSAL_FAILED_CHECK = msg('Предложение не прошло проверку геометрии и правил загрузки.')
export const NO_CHANGES = msg('Изменений относительно текущего плана не найдено. Текущая раскладка сохранена.')

export const CARGO_NOT_FOUND = msg('Указанный груз не найден. Уточните позицию.')
export const CARGO_NEEDS_NUMBER = msg('Числовому параметру нужно число в известных единицах.')
export const CARGO_NEEDS_TOGGLE = msg('Правилу размещения нужно значение да/нет.')
export const CARGO_INVALID_VALUE = msg('Недопустимое значение параметра груза.')
export const UNIT_NOT_IN_LAYOUT = msg('Выбранного места нет в раскладке.')

export const RELOCATE_NOT_PLACED = msg('Некоторые выбранные места не размещены. Сначала уточните состав раскладки.')
export const RELOCATE_PINNED = msg('В перемещаемой группе есть закреплённые места. Сначала явно снимите закрепление.')
export const RELOCATE_ONE_GROUP = msg('Точные координаты задаются одной связанной группе. Уточните выбранное место.')
export const RELOCATE_ROTATE_SINGLE = msg('Поворот связанного штабеля нужно задавать отдельно для его мест.')
export const RELOCATE_ROTATION_REFUSED = msg('Этот поворот не разрешён правилами груза.')
export const RELOCATE_NO_CONTAINER = msg('Этого контейнера нет в загрузке.')
export const RELOCATE_NO_SPACE = msg(
  'Не найдено места подходящего размера с опорой и допустимой нагрузкой для этой перестановки. Уточните направление или разрешите сдвинуть соседний груз.',
)

// Change lines.
export const CHANGE_ROW_REMOVED = msg('Удалена позиция «{p0}» ({p1} мест)')
export const CHANGE_ROW_ADDED = msg('Добавлен груз «{p0}»')
export const CHANGE_ROW_FIELD = msg('{p0}: {p1} {p2} → {p3}')
export const CHANGE_VEHICLE = msg('Контейнер {p0}: {p1} → {p2}')
export const CHANGE_SETTING = msg('{p0}: {p1} → {p2}')
export const CHANGE_PINNED = msg('Закреплено мест: {p0} → {p1}')
export const CHANGE_NOTE_ADDED = msg('Сохранено пожелание: {p0}')
export const CHANGE_NOTE_REMOVED = msg('Удалено пожелание: {p0}')
export const CHANGE_PLACED = msg('Размещено мест: {p0} → {p1}')
export const CHANGE_MOVED = msg('Изменено положение {p0} мест')

export const VALUE_UNSET = msg('не задано')
export const VALUE_YES = msg('да')
export const VALUE_NO = msg('нет')
export const VEHICLE_NONE = msg('нет')
export const VEHICLE_REMOVED = msg('удалён')

export const FIELD_LABELS = {
  length: msg('длина'),
  width: msg('ширина'),
  height: msg('высота'),
  quantity: msg('количество'),
  weight: msg('масса места'),
  floorOnly: msg('только пол'),
  stackable: msg('можно ставить сверху'),
  rotation: msg('ротация'),
  upright: msg('сохранение верха'),
  maxTopLoad: msg('нагрузка сверху'),
  unloadOrder: msg('очередь выгрузки'),
  note: msg('примечание'),
  name: msg('название'),
  cylinderKind: msg('тип цилиндра'),
} as const

export const SETTING_LABELS = {
  floorFirst: msg('Приоритет пола'),
  balanceCenter: msg('Центровка массы'),
  strategy: msg('Стратегия'),
  distribution: msg('Распределение'),
  loadingMode: msg('Способ погрузки'),
} as const
