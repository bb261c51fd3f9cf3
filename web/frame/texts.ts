// Texts of the application frame.
import { msg } from '../engine/i18n/messages'
import type { PageId } from '../ui/navigation/navigation'

export const CLOSE_NOTIFICATION = msg('Закрыть уведомление')

export const PAGE_NAMES: Record<PageId, string> = {
  planner: msg('Планировщик'),
  projects: msg('Мои проекты'),
  catalog: msg('Каталог грузов'),
  help: msg('Как работать'),
}
