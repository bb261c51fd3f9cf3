// Source-language texts of the planner page's own pieces: the status pill, the experience switch, the
// guide, the result summary, the headline figures, the toolbar and the distribution controls.
import { msg } from '../../engine/i18n/messages'

export const PILL = Object.freeze({
  busy: msg('Расчёт…'),
  ready: msg('План рассчитан'),
  draft: msg('Черновик'),
  manual: msg('Ручная сборка'),
})

export const EXPERIENCE = Object.freeze({
  group: msg('Настройки интерфейса'),
  tooltip: msg('Простой и полный режимы меняют только интерфейс.'),
  simple: msg('Простой режим'),
  full: msg('Полный режим'),
})

export const GUIDE = Object.freeze({
  cargo: msg('Грузовые позиции'),
  equipment: msg('Транспорт'),
  calculate: msg('Рассчитать загрузку'),
  result: msg('Проверка плана'),
  busy: msg('Расчёт…'),
  done: msg('Готово'),
  now: msg('Сейчас'),
  hide: msg('Скрыть подсказки'),
  show: msg('Показать подсказки'),
})

export const SUMMARY = Object.freeze({
  calculating: msg('Подбираем места для груза…'),
  stale: msg('План требует пересчёта'),
  placed: msg('Размещено {p0} из {p1} грузовых мест в {p2} единицах транспорта.'),
  missing: msg('Расчёта ещё нет.'),
  notPlaced: msg('Не размещено'),
  transport: msg('Транспорт'),
  cargoWeight: msg('Вес груза'),
  weightNotSet: msg('Вес не указан: {p0} мест'),
  totalWeight: msg('Общий вес {p0} кг'),
  volumeFill: msg('Заполнение по объёму'),
  noWeight: msg('{p0} мест без веса. Заполнение по объёму доступно; общий вес и центр тяжести пока неизвестны.'),
  floorMismatch: msg('Сохранённая раскладка не подтверждает приоритет пола. Пересчитайте её.'),
  placedSome: msg('Размещено {p0} из {p1}. Проверьте оставшиеся места.'),
  blocked: msg('Прямая подача не подтверждена'),
  places: msg('мест'),
  attention: msg('Требует внимания ·'),
  note: msg('Это инструмент планирования. Проверка крепления, фактической массы, VGM и допуска к перевозке выполняется отдельно.'),
  showChecks: msg('Показать подробные проверки'),
})

export const FIGURES = Object.freeze({
  units: msg('Грузовые места'),
  places: msg('мест'),
  rows: msg('{p0} позиций в списке'),
  volume: msg('Объём груза'),
  transport: msg('Транспорт'),
  pieces: msg('штук'),
  fill: msg('Заполнение по объёму'),
  placedOf: msg('{p0} из {p1} мест размещено'),
  afterCalculation: msg('Появится после расчёта'),
})

export const TOOLBAR = Object.freeze({
  findTransport: msg('Подобрать транспорт'),
  pallets: msg('Паллеты'),
  buildFromScratch: msg('Собрать с нуля'),
  personalAi: msg('Личный AI'),
  history: msg('История загрузки'),
  improve: msg('Улучшить укладку'),
  improveSimple: msg('Попробовать плотнее'),
  attempts: msg('Проверено вариантов:'),
  stop: msg('Остановить поиск'),
  note: msg('Изменения сохраняются в истории этой загрузки. Найденное улучшение сначала покажем для сравнения.'),
})

export const DISTRIBUTION = Object.freeze({
  label: msg('Распределение'),
  aria: msg('Распределение груза'),
  compact: msg('Компактно · заполнять по порядку'),
  volume: msg('Равномерно по объёму'),
  weight: msg('Равномерно по весу'),
  combined: msg('По объёму и весу'),
  floorFirst: msg('Низкий центр тяжести'),
  floorFirstHint: msg('Сначала пол, затем нижние ярусы'),
  balance: msg('Центрировать массу'),
  balanceNeedsWeight: msg('Сначала укажите вес всего груза.'),
  balanceHint: msg('По длине и ширине контейнера'),
})
