// Source-language (Russian) texts of the fleet search: option refusals, trial failures and the worker's
// general failure. They travel in this form and are translated only when shown.

import { msg } from '../i18n/messages'

export const FLEET_CONFIGURATION_INVALID = msg('Неверная конфигурация подбора транспорта')
export const FLEET_CHECK_PRESETS = msg('Проверьте типы транспорта: выберите доступные варианты без повторов в пределах лимита.')
export const FLEET_CHECK_MAX_VEHICLES = msg('Проверьте максимальное количество транспортных единиц для подбора.')
export const FLEET_CHECK_OBJECTIVE = msg('Проверьте цель подбора, валюту и дату ставок.')
export const FLEET_CHECK_RATES = msg('Проверьте ставки: неотрицательные суммы с точностью до цента.')
export const FLEET_NEED_RATE = msg('Введите хотя бы одну ставку, чтобы сравнить стоимость.')
export const FLEET_INVALID_BUDGET = msg('Неверный бюджет подбора транспорта.')
export const FLEET_NO_CARGO = msg('Добавьте груз перед подбором транспорта.')
export const FLEET_PINNED_NEED_MORE = msg('Закреплённым единицам груза требуется больше транспортных единиц.')
export const FLEET_CAPACITY_INSUFFICIENT = msg('Даже общего объёма или грузоподъёмности недостаточно в пределах лимита транспорта.')
export const FLEET_TRIAL_REJECTED = msg('Вариант отклонён независимой проверкой раскладки.')
export const FLEET_TRIAL_FAILED = msg('Не удалось проверить вариант транспорта.')
export const FLEET_SEARCH_FAILED = msg('Не удалось подобрать транспорт.')
