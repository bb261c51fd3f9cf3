// Texts of the planner page's composition: the start screen, the project heading and the tabs.
import type { UnitSystem } from '../../engine/core/units'
import { msg } from '../../engine/i18n/messages'

export const START_HEADING = msg('С чего начнём загрузку?')
export const START_NEW_PROJECT = msg('Начать новый проект')
export const LOAD_DEMO = msg('Загрузить демо-данные')
export const DEMO_NOTE = msg('Учебный пример: 30 коробок в фургоне')
export const UPLOAD_TABLE = msg('Загрузить Excel или CSV')
export const OPEN_WORKSPACE = msg('Открыть рабочее пространство')
export const OPENING_WORKSPACE = msg('Открывается рабочее пространство…')
const EYEBROW_METRIC = msg('КАЖДЫЙ САНТИМЕТР НА СЧЕТУ')
const EYEBROW_IMPERIAL = msg('КАЖДЫЙ ДЮЙМ НА СЧЕТУ')
/** The project heading's eyebrow speaks of the unit the project is measured in. */
export const eyebrow = (system: UnitSystem): string => (system === 'imperial' ? EYEBROW_IMPERIAL : EYEBROW_METRIC)
export const NO_NUMBER = msg('Без номера')
export const ADD_ROUTE = msg('Добавить маршрут')
export const ROUTE_FROM_EMPTY = msg('Отправка')
export const ROUTE_TO_EMPTY = msg('Назначение')
export const ADVANCED = msg('Дополнительно')
export const TAB_CARGO = msg('Грузы')
export const TAB_TRANSPORT = msg('Транспорт')
