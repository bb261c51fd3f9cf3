// The top bar's account button: the signed-in e-mail, or "Sign in", opening the cloud panel. A long
// address is cut short on screen; its whole text stays the button's name and tooltip.
import './accountButton.css'
import { CircleUser } from 'lucide-react'
import { t } from '../../../engine/i18n'
import { useLanguage } from '../../kit/useLanguage'
import { msg } from '../../../engine/i18n/messages'
import { Button } from '../../kit/Button'
import { useCloudAccount } from '../../kit/useCloudAccount'
import { usePlannerStore } from '../../kit/usePlanner'

export function CloudAccountButton() {
  const store = usePlannerStore()
  const account = useCloudAccount()
  // The label is a dictionary text: it follows a change of the interface language.
  useLanguage()
  const label = account.user ? account.user.email : t(msg('Войти'))
  return (
    <Button
      variant="ghost"
      size="sm"
      className="account-button"
      aria-haspopup="dialog"
      title={account.user ? account.user.email : t(msg('Аккаунт'))}
      data-testid="cloud-account-button"
      onClick={() => store.open_dialog({ kind: 'cloud' })}
    >
      <CircleUser size={16} aria-hidden="true" />
      <span className="account-button__label">{label}</span>
    </Button>
  )
}
