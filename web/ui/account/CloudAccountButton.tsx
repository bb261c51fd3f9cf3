// The top bar's account button: the signed-in e-mail, or "Sign in", opening the cloud panel.
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { Button } from '../kit/Button'
import { useCloudAccount } from '../kit/useCloudAccount'
import { usePlannerStore } from '../kit/usePlanner'

export function CloudAccountButton() {
  const store = usePlannerStore()
  const account = useCloudAccount()
  const label = account.user ? account.user.email : t(msg('Войти'))
  return (
    <Button variant="ghost" size="sm" aria-haspopup="dialog" title={t(msg('Аккаунт'))} data-testid="cloud-account-button" onClick={() => store.open_dialog({ kind: 'cloud' })}>
      {label}
    </Button>
  )
}
