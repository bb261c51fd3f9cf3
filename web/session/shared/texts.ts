// The source texts that more than one room says: the packing runs and the fleet selection refuse alike.
import { msg } from '../../engine/i18n/messages'

export const FIRST_ADD_CARGO = msg('Сначала добавьте груз')
export const DATA_CHANGED = msg('Данные изменились. Запустите поиск заново.')
