// The frame's pages other than the planner: the project list, the cargo catalogue and the help page.
import { memo } from 'react'
import { LANGUAGES, translate_current } from '../engine/i18n'
import { useLanguage } from '../ui/kit/useLanguage'
import { manualUrl } from '../host/services/externalLinks'
import { CatalogPage, type CatalogPageProps } from '../ui/cargo/CatalogPage'
import { HelpPage } from '../ui/help/HelpPage'
import { ProjectsPage } from '../ui/projects/ProjectsPage'
import type { PageId } from '../ui/navigation/navigation'
import { usePlanner, usePlannerStore } from '../ui/kit/usePlanner'
import { useProjectFiles } from '../ui/kit/useProjectFiles'
import { activeProjectOf, useActiveProject, useCanEdit } from '../ui/kit/selectors'
import { useDesktopUi } from '../ui/kit/desktopUi'
import { useCommand } from '../ui/kit/useCommand'

function Projects() {
  const store = usePlannerStore()
  const language = useLanguage()
  const projects = usePlanner((s) => s.workspace.projects)
  const activeId = usePlanner((s) => activeProjectOf(s).id)
  const canEdit = useCanEdit()
  const files = useProjectFiles()
  const newProject = useCommand('new')
  return (
    <ProjectsPage
      projects={projects}
      activeId={activeId}
      canEdit={canEdit}
      language={language}
      bodyName={(p) => translate_current(p.equipment.name)}
      onOpen={(id) => void store.switch_project(id)}
      newProject={newProject}
      onImport={files.importProject}
      onAddProject={(project) => store.add_project(project)}
      onDownload={files.downloadProject}
      onNotice={(text) => store.notify(text)}
      now={store.timestamp}
    />
  )
}

function Catalog() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const catalog = usePlanner((s) => s.workspace.catalog)
  const identity = usePlanner((s) => s.workspace.catalogIdentity)
  const canEdit = useCanEdit()
  return (
    <CatalogPage
      project={project}
      catalog={catalog}
      {...(identity ? { catalogIdentity: identity as CatalogPageProps['catalogIdentity'] } : {})}
      editsDisabled={!canEdit}
      onEditProject={(patch) => store.edit_project(patch)}
      onPersistCatalog={(next) => store.persist_catalog(next)}
      onNotice={(text) => store.notify(text)}
    />
  )
}

function Help() {
  const store = usePlannerStore()
  const language = useLanguage()
  const { actions } = useDesktopUi()
  const hasRows = usePlanner((s) => activeProjectOf(s).cargo.length > 0)
  const languages = [...LANGUAGES].sort((a, b) => (a.code === language ? -1 : b.code === language ? 1 : 0))
  return (
    <HelpPage
      languages={languages}
      hasRows={hasRows}
      onSaveManual={(code) => actions.save_manual_pdf(code)}
      onOpenOnline={(code) => actions.open_external(manualUrl(`guide-${code}`))}
      onNotice={(text) => store.notify(text)}
      onOpenCloud={() => store.open_dialog({ kind: 'cloud' })}
      onLegacyExample={() => void store.load_example_project()}
    />
  )
}

// Drawn again when the page or what it reads changes, not with every save the frame shows.
export const FramePages = memo(function FramePages({ page }: { page: PageId | string }) {
  useLanguage()
  if (page === 'projects') return <Projects />
  if (page === 'catalog') return <Catalog />
  return <Help />
})
