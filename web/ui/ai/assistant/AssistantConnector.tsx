// The toolbar's "Personal AI": the assistant dialog over the store's assistant, which outlives the dialog
// (a request keeps running when it is closed).
import { lazy, Suspense } from 'react'
import { t } from '../../../engine/i18n'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { TEXTS } from './texts'
import { open_dialog_of } from '../../../session/store/dialogs'

const AssistantDialog = lazy(() => import('./AssistantDialog').then((m) => ({ default: m.AssistantDialog })))

export function AssistantConnector() {
  const store = usePlannerStore()
  const open = usePlanner((s) => open_dialog_of(s.view, 'personal-ai') !== null)
  if (!open) return null
  return (
    <Suspense fallback={<p className="assistant-loading">{t(TEXTS.loading)}</p>}>
      <AssistantDialog onClose={store.close_dialog} />
    </Suspense>
  )
}
