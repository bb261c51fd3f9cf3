// "My Projects": every project of the workspace as a card, with import, new, open, duplicate and download.
import './projects.css'
import { Copy, Download, FileUp, Plus } from 'lucide-react'
import { useRef, useState } from 'react'
import { t, type LanguageCode } from '../../engine/i18n'
import { parse_rfc3339 } from '../../engine/core/rfc3339'
import type { Project } from '../../engine/core/model'
import { project_display_name } from '../../engine/core/projectName'
import { duplicate_project, project_container_count, project_unit_count, sorted_by_update } from './projectCards'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import type { CommandView } from '../kit/useCommand'
import type { ImportOutcome } from '../kit/useProjectFiles'

export interface ProjectsPageProps {
  projects: readonly Project[]
  activeId: string
  canEdit: boolean
  language: LanguageCode
  /** The display name of a project's body (catalogue name or custom). */
  bodyName: (project: Project) => string
  onOpen: (id: string) => void
  /** The command table's "new project". */
  newProject: CommandView
  /** Reads the project file and adds it; refuses when the workspace changed meanwhile. */
  onImport: (file: File) => Promise<ImportOutcome>
  /** add_project; resolves true only when the project was added. */
  onAddProject: (project: Project) => Promise<boolean>
  onDownload: (project: Project) => void
  onNotice: (text: string) => void
  now?: () => string
}

function modifiedText(updatedAt: string, language: LanguageCode): string {
  const instant = parse_rfc3339(updatedAt)
  if (!instant) return ''
  return new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' }).format(new Date(instant.epochMs))
}

export function ProjectsPage(props: ProjectsPageProps) {
  const fileRef = useRef<HTMLInputElement>(null)
  const [importing, setImporting] = useState(false)
  const disabled = !props.canEdit || importing
  const now = props.now ?? (() => new Date().toISOString())

  const importFile = async (file: File) => {
    setImporting(true)
    try {
      const outcome = await props.onImport(file)
      props.onNotice(outcome.ok ? t('Проект импортирован') : outcome.message ? t(outcome.message) : t('Ошибка импорта'))
    } catch (error) {
      props.onNotice(error instanceof Error && error.message ? t(error.message) : t('Ошибка импорта'))
    } finally {
      setImporting(false)
      if (fileRef.current) fileRef.current.value = ''
    }
  }

  const duplicate = async (project: Project) => {
    // The notice only follows a copy that was really added.
    if (await props.onAddProject(duplicate_project(project, now()))) props.onNotice(t('Копия проекта создана'))
  }

  return (
    <section className="page projects" aria-labelledby="projects-title">
      <header className="page__head">
        <div>
          <p className="eyebrow">{t('ВСЯ ВАША РАБОТА В ОДНОМ МЕСТЕ')}</p>
          <h1 id="projects-title">{t('Мои проекты')}</h1>
          <p className="muted">{t('Планы загрузки, сохранённые в этом рабочем пространстве.')}</p>
        </div>
        <div className="page__actions">
          <input
            ref={fileRef}
            type="file"
            accept=".json"
            className="visually-hidden"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(event) => {
              const file = event.target.files?.[0]
              if (file) void importFile(file)
            }}
          />
          <Button disabled={disabled} onClick={() => fileRef.current?.click()}>
            <FileUp size={16} aria-hidden="true" />
            {t('Импорт JSON')}
          </Button>
          <Button variant="primary" title={props.newProject.hint} disabled={disabled || !props.newProject.enabled} onClick={props.newProject.run}>
            <Plus size={16} aria-hidden="true" />
            {props.newProject.label}
          </Button>
        </div>
      </header>
      <ul className="projects__grid reflow-grid">
        {sorted_by_update(props.projects).map((project) => {
          const active = project.id === props.activeId
          const name = project_display_name(project.name)
          return (
            <li key={project.id} className={active ? 'card project-card project-card--active' : 'card project-card'}>
              <span className={active ? 'pill pill--ready' : 'pill'}>{active ? t('Открыт') : t('Проект')}</span>
              <h3 className="project-card__name">{name}</h3>
              <p className="muted">{project.reference || t('Без номера')}</p>
              <p>{t('{p0} мест', { p0: String(project_unit_count(project)) })}</p>
              <p>
                {project_container_count(project)}
                {' × '}
                {props.bodyName(project)}
              </p>
              <p className="muted project-card__date">{t('Изменён {p0}', { p0: modifiedText(project.updatedAt, props.language) })}</p>
              <div className="project-card__actions">
                <Button size="sm" disabled={!props.canEdit} onClick={() => props.onOpen(project.id)}>
                  {t('Открыть план')}
                </Button>
                <IconButton
                  size="sm"
                  disabled={!props.canEdit}
                  label={t('Дублировать проект {p0}', { p0: name })}
                  title={t('Дублировать проект')}
                  onClick={() => void duplicate(project)}
                >
                  <Copy size={14} aria-hidden="true" />
                </IconButton>
                <IconButton
                  size="sm"
                  label={t('Скачать проект {p0}', { p0: name })}
                  title={t('Скачать JSON')}
                  onClick={() => props.onDownload(project)}
                >
                  <Download size={14} aria-hidden="true" />
                </IconButton>
              </div>
            </li>
          )
        })}
        <li className="project-card project-card--new">
          <button type="button" className="project-card__new" title={props.newProject.hint} disabled={!props.canEdit || !props.newProject.enabled} onClick={props.newProject.run}>
            <Plus size={20} aria-hidden="true" />
            <strong>{t('Новая загрузка')}</strong>
            <span className="muted">{t('Контейнер, прицеп или свой транспорт')}</span>
          </button>
        </li>
      </ul>
      <p className="muted page__note">
        {t('Проекты хранятся в рабочем пространстве на этом компьютере. Чтобы перенести их на другое устройство или сделать резервную копию, сохраните файл рабочего пространства.')}
      </p>
    </section>
  )
}
