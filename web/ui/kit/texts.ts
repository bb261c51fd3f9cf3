// Texts every feature may show.
import { msg } from '../../engine/i18n/messages'

export const NOT_AVAILABLE_YET = msg('Эта функция пока недоступна в этой версии.')
