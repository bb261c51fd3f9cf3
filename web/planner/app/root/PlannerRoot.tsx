// The planner's root until the full page is composed: the recovery notice or banner, the save state, the
// start of a first project, the active project's name and first cargo name, and the transient notice.
import { useEffect, useId, useState, type KeyboardEvent } from 'react'
import { t } from '../../i18n'
import { msg } from '../../i18n/messages'
import { training_project } from '../../core'
import { RecoveryArea } from '../recovery/RecoveryArea'
import { SaveState } from '../recovery/SaveState'
import { usePlanner, usePlannerStore, useWorkspaceController } from '../state/usePlanner'
import '../recovery/recovery.css'

const CREATE_PROJECT = msg('Создать проект')
const PROJECT_NAME = msg('Название проекта')
const CARGO_NAME = msg('Название груза')

// A text field that commits when it loses focus or on Enter, so one typed word is one change.
function CommittedField({ label, value, onCommit, disabled }: { label: string; value: string; onCommit: (text: string) => void; disabled: boolean }) {
  const id = useId()
  const [draft, setDraft] = useState(value)
  useEffect(() => setDraft(value), [value])
  const commit = () => {
    if (draft !== value) onCommit(draft)
  }
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') commit()
  }
  return (
    <div className="planner-field">
      <label htmlFor={id}>{t(label)}</label>
      <input id={id} type="text" value={draft} disabled={disabled} onChange={(e) => setDraft(e.target.value)} onBlur={commit} onKeyDown={onKeyDown} />
    </div>
  )
}

function ProjectFields() {
  const store = usePlannerStore()
  const name = usePlanner((s) => (s.workspace.projects.find((p) => p.id === s.workspace.activeId) ?? s.workspace.projects[0])?.name ?? '')
  const cargoName = usePlanner((s) => (s.workspace.projects.find((p) => p.id === s.workspace.activeId) ?? s.workspace.projects[0])?.cargo[0]?.name ?? null)
  const editable = usePlanner((s) => !s.updateApplying && store.controller.editReady() && s.recovery.loaded)
  return (
    <div className="planner-fields">
      <CommittedField label={PROJECT_NAME} value={name} disabled={!editable} onCommit={(text) => void store.edit_project({ name: text })} />
      {cargoName !== null && (
        <CommittedField
          label={CARGO_NAME}
          value={cargoName}
          disabled={!editable}
          onCommit={(text) => {
            const project = store.getActiveProject()
            void store.edit_project({ cargo: project.cargo.map((row, i) => (i === 0 ? { ...row, name: text } : row)) })
          }}
        />
      )}
    </div>
  )
}

function StartPanel() {
  const store = usePlannerStore()
  const start = () => void store.start_first_project(training_project(Date.now(), t))
  return (
    <button type="button" className="button primary" onClick={start}>
      {t(CREATE_PROJECT)}
    </button>
  )
}

function NoticeLine() {
  const notice = usePlanner((s) => s.notice)
  return (
    <p className="planner-notice" role="status" aria-live="polite">
      {notice ? t(notice.text, notice.params) : ''}
    </p>
  )
}

export function PlannerRoot({ platform, reload }: { platform: string; reload: () => void }) {
  const recovery = useWorkspaceController(platform)
  return (
    <>
      <RecoveryArea reload={reload} />
      <SaveState />
      {recovery.loaded && recovery.bootstrap === 'absent' && <StartPanel />}
      {recovery.loaded && recovery.bootstrap === 'existing' && <ProjectFields />}
      <NoticeLine />
    </>
  )
}
