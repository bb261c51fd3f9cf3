// What the native menu's commands do in the planner, and the context that enables them.
import { useMemo } from 'react'
import { new_project } from '../engine/core/records'
import { plan_is_current } from '../engine/core/fingerprint'
import { translate_current } from '../engine/i18n'
import type { MenuCommand, MenuContext } from '../host/services/menuCommands'
import { useWorkspaceFileActions } from '../ui/files/WorkspaceFiles'
import { usePlanner, usePlannerStore } from '../ui/kit/usePlanner'
import { activeProjectOf } from '../ui/kit/selectors'
import { cloudMenuFlags } from '../session/cloud/cloudMenuFlags'

export function useDesktopMenu(): { context: MenuContext; handlers: Partial<Record<MenuCommand, () => void>> } {
  const store = usePlannerStore()
  const files = useWorkspaceFileActions()
  const ready = usePlanner(() => store.controller.ready())
  const busy = usePlanner((s) => s.recovery.busy || s.updateApplying)
  const locked = usePlanner((s) => s.updateApplying || s.recovery.recoveryBlocked || s.recovery.pending !== null)
  const hasPlan = usePlanner((s) => {
    const project = activeProjectOf(s)
    return plan_is_current(project, s.workspace.plans[project.id])
  })
  const canUndo = usePlanner((s) => s.undo.past.length > 0)
  const canRedo = usePlanner((s) => s.undo.future.length > 0)
  const exporting = usePlanner((s) => s.reportExporting)
  const cloudEnabled = usePlanner((s) => cloudMenuFlags(s.cloud).cloudEnabled)
  const hasCloudSession = usePlanner((s) => cloudMenuFlags(s.cloud).hasCloudSession)
  const context: MenuContext = { ready, busy, locked, hasPlan, canUndo, canRedo, exporting, cloudEnabled, hasCloudSession }
  const handlers = useMemo(() => {
    const ignoredWhileUpdating = (run: () => void) => () => {
      if (!store.getState().updateApplying) run()
    }
    return {
      new: ignoredWhileUpdating(() => {
        if (store.can_edit()) void store.add_project(new_project(Date.now(), translate_current))
      }),
      open: ignoredWhileUpdating(() => void files.open()),
      save: ignoredWhileUpdating(files.save),
      saveAs: ignoredWhileUpdating(files.saveAs),
      exportPdf: ignoredWhileUpdating(store.export_instructions),
      undo: ignoredWhileUpdating(() => void store.undo()),
      redo: ignoredWhileUpdating(() => void store.redo()),
      settings: ignoredWhileUpdating(() => store.open_dialog({ kind: 'project-settings' })),
      help: ignoredWhileUpdating(() => store.setPreferences({ page: 'help' })),
      about: ignoredWhileUpdating(() => store.open_dialog({ kind: 'about' })),
      signIn: ignoredWhileUpdating(() => store.open_dialog({ kind: 'cloud' })),
      signOut: ignoredWhileUpdating(() => store.open_dialog({ kind: 'cloud' })),
    }
  }, [store, files])
  return { context, handlers }
}
