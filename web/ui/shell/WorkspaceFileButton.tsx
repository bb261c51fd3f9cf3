// The top bar's way to the workspace file panel: open, save and save as for a mouse user.
import { FileText } from 'lucide-react'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'

export function WorkspaceFileButton({ onOpen }: { onOpen: () => void }) {
  return (
    <Button size="sm" variant="ghost" onClick={onOpen}>
      <FileText size={16} aria-hidden="true" />
      {t('Файл рабочего пространства')}
    </Button>
  )
}
