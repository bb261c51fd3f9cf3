// The page's side of the desktop shell's window duties, mounted once: close requests,
// workspace files opened from outside, the native menu's commands and labels.
import { useEffect, useRef } from 'react'
import { t } from '../engine/i18n'
import { useLanguage } from '../ui/kit/useLanguage'
import type { CloseDecision, CloseRequest } from '../host/services/closeRequests'
import type { DesktopShell } from '../host/services/desktopShell'
import { translateMenuLabels } from '../session/commands/menuCommands'
import type { RefusedFile } from '../host/services/fileOpened'
import type { FileDescriptor } from '../host/contract/hostTypes'

export interface DesktopIntegrationProps {
  shell: DesktopShell
  /** True when closing now loses no work; the close then goes ahead without a question. */
  closesWithoutLoss: () => boolean
  /** The decision for a close that would lose work, and for every update restart. */
  decideClose: (request: CloseRequest) => Promise<CloseDecision>
  /** The host refused the answer to a close request. */
  onCloseFailed?: (request: CloseRequest) => void
  /** Opens a workspace file the system or a second launch handed over. */
  openDescriptor?: (descriptor: FileDescriptor) => void
  /** A file handed over from outside that could not be opened; the user is told which and why. */
  onFileRefused?: (file: RefusedFile) => void
  /** A command chosen in the native menu, by its id. */
  onMenuCommand?: (action: string) => void
}

export function DesktopIntegration({ shell, closesWithoutLoss, decideClose, onCloseFailed, openDescriptor, onFileRefused, onMenuCommand }: DesktopIntegrationProps) {
  const latest = useRef({ closesWithoutLoss, decideClose, onCloseFailed, openDescriptor, onFileRefused, onMenuCommand })
  latest.current = { closesWithoutLoss, decideClose, onCloseFailed, openDescriptor, onFileRefused, onMenuCommand }

  useEffect(() => {
    if (!shell.capabilities.hostClose) return
    const stop = shell.listenForCloseRequests({
      closesWithoutLoss: () => latest.current.closesWithoutLoss(),
      onHostClose: (request) => latest.current.decideClose(request),
      onHostCloseFailed: (request) => latest.current.onCloseFailed?.(request),
      confirmLeave: () => false,
    })
    return () => void stop()
  }, [shell])

  const hasOpener = openDescriptor !== undefined
  useEffect(() => {
    // Without an opener the port keeps what arrives until one subscribes.
    if (!hasOpener) return
    return shell.listenForOpenedFiles(
      (descriptor) => latest.current.openDescriptor?.(descriptor),
      (file) => latest.current.onFileRefused?.(file),
    )
  }, [shell, hasOpener])

  useEffect(() => shell.onMenuCommand((action) => latest.current.onMenuCommand?.(action)), [shell])

  const language = useLanguage()
  useEffect(() => {
    shell.publishMenuLabels(translateMenuLabels((text) => t(text)))
  }, [shell, language])

  return null
}
