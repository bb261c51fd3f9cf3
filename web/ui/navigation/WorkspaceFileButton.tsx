// The top bar's way to the workspace file panel: open, save and save as for a mouse user. Below a wide
// window it shows only its icon (the sidebar's card keeps the worded button); the name stays its
// accessible name and tooltip.
import { FileText } from 'lucide-react'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'

export function WorkspaceFileButton({ onOpen }: { onOpen: () => void }) {
  const name = t('Файл рабочего пространства')
  return (
    <Button size="sm" variant="ghost" className="workspace-file-button" title={name} onClick={onOpen}>
      <FileText size={16} aria-hidden="true" />
      <span className="workspace-file-button__label">{name}</span>
    </Button>
  )
}
