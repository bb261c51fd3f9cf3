// Texts of the planner page's composition: the start screen, the project heading and the tabs.
import { msg } from '../../engine/i18n/messages'

export const START_HEADING = msg('С чего начнём загрузку?')
export const START_NEW_PROJECT = msg('Начать новый проект')
export const LOAD_DEMO = msg('Загрузить демо-данные')
export const DEMO_NOTE = msg('Учебный пример: 30 коробок в фургоне')
export const UPLOAD_TABLE = msg('Загрузить Excel или CSV')
export const OPEN_WORKSPACE = msg('Открыть рабочее пространство')
export const OPENING_WORKSPACE = msg('Открывается рабочее пространство…')
export const EYEBROW = msg('КАЖДЫЙ САНТИМЕТР НА СЧЕТУ')
export const NO_NUMBER = msg('Без номера')
export const ADD_ROUTE = msg('Добавить маршрут')
export const ROUTE_FROM_EMPTY = msg('Отправка')
export const ROUTE_TO_EMPTY = msg('Назначение')
export const ADVANCED = msg('Дополнительно')
export const TAB_CARGO = msg('Грузы')
export const TAB_TRANSPORT = msg('Транспорт')
