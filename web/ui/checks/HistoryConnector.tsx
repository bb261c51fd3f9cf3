// The layout history of the active project wired to the store: a version restored closes it, an entry
// anchored stays. Its previews draw the top view the frame hands in.
import type { ComponentType } from 'react'
import { open_dialog_of } from '../../session/store/dialogs'
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { HistoryDialog } from './HistoryDialog'
import { LayoutPreview, type TopViewProps } from './LayoutPreview'

export function HistoryConnector({ topView }: { topView: ComponentType<TopViewProps> }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const busy = usePlanner((s) => s.runs.busy)
  const open = usePlanner((s) => open_dialog_of(s.view, 'history') !== null)
  const history = usePlanner((s) => s.workspace.histories?.[project.id])
  if (!open) return null
  return (
    <HistoryDialog
      history={history}
      locked={busy || !canEdit}
      onRestore={(id) => {
        void store.history.restore_history_version(id).then((done) => done && store.close_dialog())
      }}
      onAnchor={(id) => void store.history.anchor_history_version(id)}
      onClose={store.close_dialog}
      preview={(entryProject, entryPlan) => <LayoutPreview project={entryProject} plan={entryPlan} topView={topView} />}
    />
  )
}
