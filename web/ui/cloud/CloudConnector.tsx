// The cloud features beside the account: the top bar's line of automatic sync, which the store keeps for
// the signed-in account, and the plan links dialog when the export menu opens it.
import { plan_is_current } from '../../engine/core/fingerprint'
import { report_branding } from '../../engine/workspace/companyProfile'
import { useCloudAccount } from '../kit/useCloudAccount'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { useDesktopUi } from '../kit/desktopUi'
import { CloudSyncIndicator } from './CloudSyncIndicator'
import { SharePlanDialog } from './share/SharePlanDialog'
import { open_dialog_of } from '../../session/store/dialogs'

export function CloudSyncLine() {
  const store = usePlannerStore()
  const view = usePlanner((s) => s.cloud.sync)
  return <CloudSyncIndicator view={view} onOpen={() => store.open_dialog({ kind: 'cloud' })} />
}

export function SharePlanConnector() {
  const store = usePlannerStore()
  const { codec } = useDesktopUi()
  const dialog = usePlanner((s) => open_dialog_of(s.view, 'share-plan'))
  const account = useCloudAccount()
  const language = usePlanner((s) => s.preferences.language)
  if (!dialog || !account.user) return null
  const project = store.active_project()
  const plan = store.workspace().plans[project.id]
  const role = account.session?.organizations.find((o) => o.id === dialog.organization)?.role
  return (
    <SharePlanDialog
      project={project}
      plan={plan_is_current(project, plan) ? plan : undefined}
      branding={report_branding(store.workspace().branding)}
      organization={dialog.organization}
      actorId={account.user.id}
      canCreate={role === 'owner' || role === 'editor'}
      language={language}
      onClose={store.close_dialog}
      {...(codec ? { codec } : {})}
    />
  )
}
