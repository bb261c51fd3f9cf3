// The personal AI settings opened from the toolbar: the key form over the credential port, with the
// save and remove actions and their errors, and the chooser the workspace codec asks about a key in a file.
import { useState } from 'react'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import type { CommandOutcome, CredentialStatus } from '../../host/contract/hostTypes'
import type { AiCredentialPort } from '../../host/services/aiCredentialPort'
import { errorMessage, GENERAL_ERROR } from '../../host/services/errorMessage'
import { effectiveVaultState } from '../../host/services/keyNotices'
import { Dialog } from '../kit/Dialog'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DesktopKeyForm } from './DesktopKeyForm'
import { ImportedKeyChooser } from './ImportedKeyChooser'
import { useCredentialStatus } from './useCredentialStatus'
import './aikey.css'

const PERSONAL_AI = msg('Личный AI')

/** The error text of a key action's reply; null for a success or a cancel. */
export function keyActionError(reply: CommandOutcome<CredentialStatus>): string | null {
  if (reply.ok || 'cancelled' in reply) return null
  return errorMessage(reply.error.code)
}

function PersonalAiDialog({ port, onClose }: { port: AiCredentialPort; onClose(): void }) {
  const status = useCredentialStatus(port)
  const applying = usePlanner((s) => s.updateApplying)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState<string | null>(null)

  const run = async (action: () => Promise<CommandOutcome<CredentialStatus>>) => {
    if (busy || applying) return
    setBusy(true)
    try {
      const reply = await action()
      setError(keyActionError(reply))
    } catch {
      setError(GENERAL_ERROR)
    } finally {
      setBusy(false)
    }
  }

  return (
    <Dialog title={t(PERSONAL_AI)} className="aikey-dialog" busy={busy} onClose={onClose}>
      <DesktopKeyForm
        status={{ ...status, vault: effectiveVaultState(status.vault) }}
        busy={busy || applying}
        error={error}
        onSave={(secret, remember) => void run(() => port.setCredential(secret, remember))}
        onRemove={() => void run(() => port.removeCredential())}
      />
    </Dialog>
  )
}

export function PersonalAiConnector({ port }: { port: AiCredentialPort }) {
  const store = usePlannerStore()
  const open = usePlanner((s) => s.view.dialog?.kind === 'personal-ai')
  return (
    <>
      {open ? <PersonalAiDialog port={port} onClose={store.close_dialog} /> : null}
      <ImportedKeyChooser port={port} />
    </>
  )
}
