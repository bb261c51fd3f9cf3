// The account area: the cloud panel, opened with the dialog "cloud" (the menu's "Sign in…" and
// "Sign out…" (with the question how to sign out open over it), the account button, a call that needs a second factor, and features that need a sign-in).
import { CloudPanel } from './CloudPanel'
import { useDesktopUi } from '../../kit/desktopUi'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { open_dialog_of } from '../../../session/store/dialogs'

export function CloudAccountConnector() {
  const store = usePlannerStore()
  // The build carries the cloud broker: the account flows run outside the page.
  const enabled = useDesktopUi().capabilities.externalAccountFlows
  const dialog = usePlanner((s) => open_dialog_of(s.view, 'cloud'))
  if (!dialog) return null
  return (
    <CloudPanel
      enabled={enabled}
      reason={dialog.reason}
      signingOut={dialog.signingOut === true}
      onSigningOut={(open) => store.open_dialog({ ...dialog, signingOut: open })}
      onClose={store.close_dialog}
    />
  )
}
