// The application frame: the sidebar, the top bar, the recovery notices, the page the user chose, the
// dialog host and the one transient notice at the bottom of the window.
import { memo, useCallback, useMemo, useState, type ReactNode } from 'react'
import { X } from 'lucide-react'
import { LANGUAGES, t } from '../engine/i18n'
import { useLanguage } from '../ui/kit/useLanguage'
import { RecoveryArea } from '../ui/recovery/RecoveryArea'
import { save_state, workspace_is_users, type PageId } from '../ui/navigation/navigation'
import { recent_projects } from '../ui/projects/projectCards'
import { Sidebar } from '../ui/navigation/Sidebar'
import { TopBar } from '../ui/navigation/TopBar'
import { WorkspaceFileButton } from '../ui/navigation/WorkspaceFileButton'
import { ReportStatus } from '../ui/exports/ReportStatus'
import { usePlanner, usePlannerStore } from '../ui/kit/usePlanner'
import { copy_written, shown_status } from '../session/recovery/recoveryController'
import { PlannerPage } from './plannerPage/PlannerPage'
import { useProjectFiles } from '../ui/kit/useProjectFiles'
import { useCommandKeys } from './useCommandKeys'
import { useDesktopUi } from '../ui/kit/desktopUi'
import { useCommand } from '../ui/kit/useCommand'
import { usePlannerFreeze } from './usePlannerFreeze'
import { useActiveProject, useCanEdit } from '../ui/kit/selectors'
import { DialogHost } from './DialogHost'
import { FramePages } from './FramePages'
import { CLOSE_NOTIFICATION, PAGE_NAMES } from './texts'
import '../ui/recovery/recovery.css'
import './root.css'
import { IconButton } from '../ui/kit/IconButton'

const NoticeBar = memo(function NoticeBar() {
  const store = usePlannerStore()
  const notice = usePlanner((s) => s.notice)
  useLanguage()
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {notice ? (
        <div className="toast" data-testid="notice">
          <span>{t(notice.text, notice.params)}</span>
          <IconButton label={t(CLOSE_NOTIFICATION)} onClick={store.dismiss_notice}>
            <X size={16} aria-hidden />
          </IconButton>
        </div>
      ) : null}
    </div>
  )
})

function useFrameTopBar(page: string) {
  const store = usePlannerStore()
  const language = useLanguage()
  const status = usePlanner((s) => shown_status(s.recovery))
  const copyWritten = usePlanner((s) => copy_written(s.recovery))
  const fileCurrent = usePlanner((s) => s.recovery.fileCurrent)
  const copyLocked = usePlanner((s) => s.recovery.bootstrap === 'unlock')
  const copyRead = usePlanner((s) => s.recovery.bootstrap !== 'pending')
  const storageError = usePlanner((s) => s.storageError !== null)
  const encrypted = usePlanner((s) => s.encrypted)
  const lastSavedAt = usePlanner((s) => s.lastSavedAt)
  const firstRun = usePlanner((s) => s.experience.firstRun)
  const time = lastSavedAt === null ? '' : new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit' }).format(lastSavedAt)
  const saveState = firstRun ? null : save_state({ storageError, recoveryStatus: status, protectedWorkspace: encrypted, lastSavedTime: time, copyWritten, fileCurrent, copyLocked, copyRead })
  return { pageName: PAGE_NAMES[page as PageId] ?? PAGE_NAMES.planner, saveState, lastSavedTime: time, language, copyWritten }
}

export interface PlannerRootProps {
  reload: () => void
  version: string
  /** The cloud sync indicator, first on the top bar's right. */
  topBarStatus?: ReactNode
  /** The host's indicators after the workspace file button. */
  topBarExtras?: ReactNode
  /** The account button, last on the top bar. */
  topBarAccount?: ReactNode
}

export function PlannerRoot({ reload, version, topBarStatus, topBarExtras, topBarAccount }: PlannerRootProps) {
  const store = usePlannerStore()
  const { runtime } = useDesktopUi()
  useCommandKeys(runtime.platform, runtime.kind === 'desktop')
  const frozen = usePlanner((s) => s.updates.applying)
  usePlannerFreeze(frozen)
  const page = usePlanner((s) => s.preferences.page ?? 'planner')
  const projects = usePlanner((s) => s.workspace.projects)
  const usersWorkspace = usePlanner((s) => workspace_is_users(s.recovery.bootstrap, s.recovery.hasWork))
  const catalogSize = usePlanner((s) => s.workspace.catalog.length)
  const full = usePlanner((s) => s.experience.experience === 'full')
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const files = useProjectFiles()
  const [menuOpen, setMenuOpen] = useState(false)
  const top = useFrameTopBar(page)
  const newProject = useCommand('new')
  const help = useCommand('help')
  const showFilePanel = useCallback(() => store.open_dialog({ kind: 'workspace-file', panel: 'manage', asked: true }), [store])
  const navigate = useCallback((next: PageId) => {
    store.set_preferences({ page: next })
    setMenuOpen(false)
  }, [store])
  return (
    <div className="app-frame" data-testid="app-frame" inert={frozen} aria-busy={frozen || undefined}>
      <Sidebar
        page={page}
        projectCount={usersWorkspace ? projects.length : undefined}
        catalogSize={catalogSize}
        fullExperience={full}
        recent={usersWorkspace ? recent_projects(projects) : []}
        activeId={project.id}
        canEdit={canEdit}
        copyWritten={top.copyWritten}
        narrowOpen={menuOpen}
        onNavigate={navigate}
        newProject={newProject}
        onSwitchProject={(id) => {
          setMenuOpen(false)
          void store.switch_project(id)
        }}
        onOpenWorkspacePanel={showFilePanel}
        onCloseMenu={() => setMenuOpen(false)}
      />
      <div className="app-frame__main">
        <TopBar
          pageName={top.pageName}
          {...(top.saveState ? { saveState: top.saveState } : {})}
          lastSavedTime={top.lastSavedTime}
          language={{ current: top.language, languages: LANGUAGES, onChange: (code) => store.set_language(code) }}
          help={help}
          onOpenMenu={() => setMenuOpen(true)}
          before={
            <>
              <ReportStatus />
              {topBarStatus}
              <WorkspaceFileButton onOpen={showFilePanel} />
              {topBarExtras}
            </>
          }
          after={topBarAccount}
        />
        <main className="app-frame__content" data-testid="app-root">
          <RecoveryArea reload={reload} onDownloadCopy={() => files.downloadProject(store.active_project())} />
          {page === 'planner' ? (
            <PlannerPage version={version} />
          ) : (
            <FramePages page={page} />
          )}
        </main>
      </div>
      <DialogHost />
      <NoticeBar />
    </div>
  )
}
