// The application popover of the top bar: the product, its version and the update section, drawn from the
// store's updates slice. It opens from its button and from the menu's "About"; whether it is open comes in
// through its properties.
import { useEffect, useRef } from 'react'
import { Info } from 'lucide-react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { updatePanelModel } from '../../host/services/updatePanel'
import { useDesktopUi } from '../kit/desktopUi'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { open_dialog_of } from '../../session/store/dialogs'
import './appPanel.css'
import { Button } from '../kit/Button'

const VERSION = 'Версия'

export interface AppPanelProps {
  open: boolean
  onOpenChange: (open: boolean) => void
}

export function AppPanel({ open, onOpenChange: setOpen }: AppPanelProps) {
  useLanguage()
  const root = useRef<HTMLDivElement>(null)
  const store = usePlannerStore()
  const updates = usePlanner((s) => s.updates)
  // A restart for an update that is already under way, or the question about unsaved work it asks first,
  // shows as an install that runs: Install is not offered twice.
  const applying = usePlanner((s) => s.updates.applying || open_dialog_of(s.view, 'unsaved-changes') !== null)
  const version = useDesktopUi().version ?? ''
  useEffect(() => {
    if (!open) return
    const outside = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false)
    }
    // Escape closes it through the page's key listener.
    document.addEventListener('mousedown', outside)
    return () => document.removeEventListener('mousedown', outside)
  }, [open, setOpen])
  const model = updates.status
    ? updatePanelModel(updates.status, { checked: updates.checked, installError: updates.installError, installing: updates.installing || applying })
    : null
  const label = `Stowra ${version}`
  return (
    <div className="app-panel" ref={root}>
      <Button variant="ghost" size="sm" aria-expanded={open} aria-haspopup="dialog" title={label} onClick={() => setOpen(!open)}>
        <Info size={14} aria-hidden />
        {version}
      </Button>
      {open ? (
        <section className="app-panel__popover" role="dialog" aria-label={label}>
          <p className="app-panel__product">Stowra</p>
          <p className="app-panel__version">
            {t(VERSION)} {version}
          </p>
          {model ? (
            <div className="app-panel__updates">
              {model.title ? (
                <p className={`app-panel__status app-panel__status--${model.tone}`} role={model.tone === 'danger' ? 'alert' : 'status'}>
                  {model.busy ? <span className="spinner" aria-hidden /> : null}
                  {t(model.title.text, model.title.params)}
                </p>
              ) : null}
              {model.detail ? <p className="app-panel__detail">{t(model.detail)}</p> : null}
              {model.buttons.length > 0 ? (
                <div className="app-panel__actions">
                  {model.buttons.map((button) => (
                    <Button key={button.id} variant={button.id === 'install' ? 'primary' : 'default'} size="sm" onClick={() => void store.updates.act(button.id)}>
                      {t(button.label)}
                    </Button>
                  ))}
                </div>
              ) : null}
            </div>
          ) : null}
        </section>
      ) : null}
    </div>
  )
}
