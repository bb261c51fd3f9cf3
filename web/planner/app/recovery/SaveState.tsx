// The save-state line: where the automatic copy lives, the recovery status and, on hover, the last save.
import { t, current_language } from '../../i18n'
import { msg } from '../../i18n/messages'
import { usePlanner, usePlannerStore } from '../state/usePlanner'

const STATUS_TEXT = {
  saving: msg('Обновление копии восстановления…'),
  saved: msg('Копия восстановления сохранена на этом устройстве.'),
  error: msg('Не удалось обновить копию восстановления.'),
} as const
const ON_DEVICE = msg('На этом устройстве')
const ENCRYPTED_COPY = msg('Зашифрованная автоматическая копия')
const SAVED_AT = msg('Сохранено в {p0}')

export function SaveState() {
  const store = usePlannerStore()
  // The shown status follows the generation as well as the stored status.
  const status = usePlanner((s) => store.controller.shownStatus(s.recovery))
  const encrypted = usePlanner((s) => s.encrypted)
  const lastSavedAt = usePlanner((s) => s.lastSavedAt)
  const time = lastSavedAt === null ? null : new Intl.DateTimeFormat(current_language(), { hour: '2-digit', minute: '2-digit' }).format(lastSavedAt)
  return (
    <p className="save-state" role="status" data-status={status} title={time ? t(SAVED_AT, { p0: time }) : undefined}>
      <span className="save-state-place">{t(encrypted ? ENCRYPTED_COPY : ON_DEVICE)}</span>
      <span className="save-state-status">{t(STATUS_TEXT[status])}</span>
    </p>
  )
}
