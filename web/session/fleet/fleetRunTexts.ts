// Source texts the fleet search run ends with, translated when the dialog shows them.

import { msg } from '../../engine/i18n/messages'

export const FLEET_RUN = {
  checkSettings: msg('Проверьте настройки подбора транспорта.'),
  startFailed: msg('Не удалось запустить подбор транспорта. Текущий план сохранён.'),
  incomplete: msg('Не удалось завершить подбор транспорта. Текущий план сохранён.'),
  timeout: msg('Поиск остановлен по ограничению времени. Текущий план сохранён. Повторите с меньшим числом вариантов.'),
  cancelled: msg('Поиск отменён. Текущий план сохранён.'),
  dataChanged: msg('Данные изменились. Запустите подбор транспорта снова.'),
} as const
