// The company profile dialog, loaded when first opened and stored through the workspace.
import { Suspense, lazy } from 'react'
import { useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { open_dialog_of } from '../../session/store/dialogs'

const CompanyProfileDialog = lazy(() => import('./CompanyProfileDialog'))

export function CompanyProfileConnector() {
  const store = usePlannerStore()
  const canEdit = useCanEdit()
  const open = usePlanner((s) => open_dialog_of(s.view, 'company-profile') !== null)
  const branding = usePlanner((s) => s.workspace.branding)
  if (!open) return null
  return (
    <Suspense fallback={null}>
      <CompanyProfileDialog
        branding={branding}
        canEdit={canEdit}
        onSave={(profile) => store.persist_workspace({ ...store.workspace(), branding: profile })}
        onClose={store.close_dialog}
        onNotice={(text) => store.notify(text)}
      />
    </Suspense>
  )
}
