// Source-language (Russian) texts of the personal AI assistant's requests. They travel in this form and are
// translated only when shown.

import { msg } from '../../engine/i18n/messages'

export const MODEL_LIST_UNREADABLE = msg('Не удалось прочитать список моделей OpenRouter.')
export const NO_STRUCTURED_MODELS = msg('Нет доступных моделей с проверяемыми структурированными ответами.')
export const MODELS_STALE = msg('Перед отправкой обновите модели и цены.')
export const PLAN_NEEDED = msg('Сначала рассчитайте текущий план загрузки.')
export const MESSAGE_LENGTH = msg('Сообщение должно содержать от 1 до 2500 символов.')
export const CHECK_MODEL_AND_LIMITS = msg('Проверьте модель личного AI и лимиты.')
export const CONTEXT_TOO_LARGE = msg('Контекст загрузки превышает лимит модели. Выберите модель с большим контекстом.')
export const ESTIMATE_OVER_LIMIT = msg('Оценка запроса превышает ваш лимит. Выберите другую модель или измените лимит.')
export const HISTORY_FULL = msg('История личного AI заполнена. Новый запрос не отправлен.')
export const REPLY_UNFINISHED = msg('Ответ модели не завершён. Изменения не применены; автоматического повтора нет.')
export const REPLY_NOT_JSON = msg('Модель вернула некорректный JSON. Изменения не применены.')
export const REPLY_WRONG_FORMAT = msg('Ответ модели не соответствует формату загрузки. Изменения не применены.')
export const KEY_OR_MODEL_REFUSED = msg('OpenRouter отклонил ключ или доступ к модели. Проверьте ключ и настройки аккаунта.')
export const FUNDS_OR_LIMIT = msg('Недостаточно средств или достигнут лимит ключа OpenRouter.')
export const RATE_LIMITED = msg('Достигнут лимит запросов OpenRouter. Повторите позже.')
export const SERVICE_FAILED = msg('OpenRouter не смог выполнить запрос. Автоматического повтора нет.')
