// The application frame's sidebar: product mark, main navigation, recent projects and the workspace cards.
import './navigation.css'
import { BookOpen, FolderOpen, LayoutGrid, Package, Plus, Truck, X } from 'lucide-react'
import { t } from '../../engine/i18n'
import { project_display_name } from '../../engine/core/projectName'
import { storage_cards, type PageId } from './navigation'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import type { CommandView } from '../kit/useCommand'

export interface SidebarProject {
  id: string
  name: string
}

export interface SidebarProps {
  page: PageId | string
  /** Undefined while the workspace in memory is no copy of the user's (`workspace_is_users`). */
  projectCount: number | undefined
  catalogSize: number
  fullExperience: boolean
  /** At most four, newest first (recent_projects). */
  recent: readonly SidebarProject[]
  activeId: string
  canEdit: boolean
  /** The automatic copy is written; the cards say where the work is kept when it is not. */
  copyWritten: boolean
  narrowOpen?: boolean
  onNavigate: (page: PageId) => void
  /** The command table's "new project". */
  newProject: CommandView
  onSwitchProject: (id: string) => void
  onOpenWorkspacePanel: () => void
  onCloseMenu?: () => void
}

export function Sidebar(props: SidebarProps) {
  const { page, onNavigate } = props
  const cards = storage_cards(props.copyWritten)
  const navItem = (id: PageId, label: string, icon: React.ReactNode, count?: number) => (
    <li>
      <button type="button" className="sidebar__nav" aria-current={page === id ? 'page' : undefined} onClick={() => onNavigate(id)}>
        {icon}
        <span className="sidebar__nav-label">{label}</span>
        {count === undefined ? null : <span className="sidebar__count">{count}</span>}
      </button>
    </li>
  )
  return (
    <>
      {props.narrowOpen ? <div className="sidebar__shade" aria-hidden="true" onClick={props.onCloseMenu} /> : null}
      <aside className={props.narrowOpen ? 'sidebar sidebar--open' : 'sidebar'}>
        <div className="sidebar__head">
          <a
            href="#planner"
            className="sidebar__mark"
            aria-label={t('Stowra — планировщик')}
            onClick={(event) => {
              event.preventDefault()
              onNavigate('planner')
            }}
          >
            <span className="sidebar__logo" aria-hidden="true">
              <Truck size={16} />
            </span>
            <span>Stowra</span>
          </a>
          {props.narrowOpen ? (
            <IconButton className="sidebar__close" label={t('Закрыть меню')} onClick={props.onCloseMenu}>
              <X size={16} aria-hidden="true" />
            </IconButton>
          ) : null}
        </div>
        <div className="sidebar__workspace">
          <span className="sidebar__caption">{t('Рабочее пространство')}</span>
          <span>{t('Логистика и производство')}</span>
        </div>
        <nav aria-label={t('Основная навигация')}>
          <p className="sidebar__section">{t('ОБРАБОТКА ГРУЗОВ')}</p>
          <ul className="sidebar__list">
            {navItem('planner', t('Планировщик'), <LayoutGrid size={16} aria-hidden="true" />)}
            {navItem('projects', t('Мои проекты'), <FolderOpen size={16} aria-hidden="true" />, props.projectCount)}
            {navItem('catalog', t('Каталог грузов'), <Package size={16} aria-hidden="true" />, props.catalogSize)}
          </ul>
        </nav>
        {props.fullExperience ? (
          <section className="sidebar__recent" aria-labelledby="sidebar-recent">
            <div className="sidebar__section-row">
              <p id="sidebar-recent" className="sidebar__section">
                {t('НЕДАВНИЕ ПРОЕКТЫ')}
              </p>
              <Button variant="ghost" size="sm" className="sidebar__new" title={props.newProject.hint} disabled={!props.canEdit || !props.newProject.enabled} onClick={props.newProject.run}>
                <Plus size={14} aria-hidden="true" />
                {props.newProject.label}
              </Button>
            </div>
            <ul className="sidebar__list">
              {props.recent.map((project) => (
                <li key={project.id}>
                  <button
                    type="button"
                    className="sidebar__project"
                    aria-current={project.id === props.activeId ? 'true' : undefined}
                    onClick={() => {
                      props.onSwitchProject(project.id)
                      props.onCloseMenu?.()
                    }}
                  >
                    {project_display_name(project.name)}
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
        <div className="sidebar__bottom">
          <div className="sidebar__card">
            <strong>{t('Ваши планы под рукой')}</strong>
            <p data-testid="sidebar-copy">{t(cards.copy)}</p>
            <Button size="sm" className="sidebar__card-button" onClick={props.onOpenWorkspacePanel}>
              {t('Файл рабочего пространства')}
            </Button>
          </div>
          <button type="button" className="sidebar__nav" aria-current={page === 'help' ? 'page' : undefined} onClick={() => onNavigate('help')}>
            <BookOpen size={16} aria-hidden="true" />
            <span className="sidebar__nav-label">{t('Как работать')}</span>
          </button>
          <div className="sidebar__local">
            <strong>{t('Локальные проекты')}</strong>
            <span data-testid="sidebar-local">{t(cards.local)}</span>
          </div>
        </div>
      </aside>
    </>
  )
}
