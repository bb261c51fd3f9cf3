// The first run: where to start — a new project, the demo project, a table import or a workspace file.
import { FileSpreadsheet, FolderOpen, PackagePlus, Sparkles } from 'lucide-react'
import { t } from '../../engine/i18n'
import { useCanEdit } from '../../ui/kit/selectors'
import type { ProjectActions } from './projectActions'
import { DEMO_NOTE, LOAD_DEMO, OPEN_WORKSPACE, START_HEADING, START_NEW_PROJECT, UPLOAD_TABLE } from './compositionTexts'
import { Button } from '../../ui/kit/Button'

export function StartScreen({ actions }: { actions: ProjectActions }) {
  const canEdit = useCanEdit()
  return (
    <section className="start-screen" aria-labelledby="start-heading" data-testid="start-screen">
      <h1 id="start-heading">{t(START_HEADING)}</h1>
      <div className="start-screen__main">
        <button type="button" className="start-card" disabled={!canEdit} onClick={() => void actions.startNewProject()}>
          <PackagePlus size={28} aria-hidden />
          <span className="start-card__title">{t(START_NEW_PROJECT)}</span>
        </button>
        <button type="button" className="start-card start-card--primary" disabled={!canEdit} onClick={() => void actions.loadTrainingProject()}>
          <Sparkles size={28} aria-hidden />
          <span className="start-card__title">{t(LOAD_DEMO)}</span>
          <span className="start-card__note">{t(DEMO_NOTE)}</span>
        </button>
      </div>
      <div className="start-screen__secondary">
        <Button
          disabled={!canEdit}
          onClick={actions.importTable}
        >
          <FileSpreadsheet size={16} aria-hidden />
          {t(UPLOAD_TABLE)}
        </Button>
        <Button disabled={!canEdit} onClick={actions.openWorkspace}>
          <FolderOpen size={16} aria-hidden />
          {t(OPEN_WORKSPACE)}
        </Button>
      </div>
    </section>
  )
}
