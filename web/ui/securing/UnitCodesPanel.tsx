// The checks tab's external unit codes section: the codes bound to units of the shown container (and to
// units the plan no longer places), their warnings, assigning, changing and removing codes.
import { useState } from 'react'
import type { ExternalIdentifierBindings } from '../../engine/core/identifiers'
import type { Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import type { PanelCapture } from '../../session/securing/securingEdits'
import { UnitCodeEditor } from './UnitCodeEditor'
import { can_assign_code, listed_bindings, new_code_unit, placed_units, without_binding } from './panelModel'
import { CODE_NOT_SAVED, KIND_NAMES } from './securingTexts'
import { unit_label } from './unitLabel'
import './securing.css'

export interface UnitCodesPanelProps {
  project: Project
  /** The stored plan, also when it is stale. */
  plan: Plan | undefined
  /** The stored plan is the current one. */
  planCurrent: boolean
  container: number
  selectedUnitId: string | null
  present: PanelCapture
  editable: boolean
  busy: boolean
  onSave: (record: ExternalIdentifierBindings, capture: PanelCapture) => Promise<boolean>
}

export function UnitCodesPanel(props: UnitCodesPanelProps) {
  const { project, plan, container } = props
  const record = project.unitIdentifiers
  const [editing, setEditing] = useState<{ unitId: string; isNew: boolean } | null>(null)
  const [saving, setSaving] = useState(false)
  const [error, setError] = useState('')
  const units = placed_units(project, plan)
  const listed = listed_bindings(record, units, container)
  const disabled = !props.editable || props.busy || !props.planCurrent
  const blocked = disabled || saving || editing !== null

  const remove = async (unitId: string) => {
    if (!record) return
    setSaving(true)
    setError('')
    let saved = false
    try {
      saved = await props.onSave(without_binding(record, unitId), props.present)
    } catch {
      saved = false
    }
    setSaving(false)
    if (!saved) setError(t(CODE_NOT_SAVED))
  }

  return (
    <details className="checks-panel securing-panel" open>
      <summary className="checks-panel__title">
        {t('Внешние коды грузовых мест')} <span className="checks-panel__sub">{record?.bindings.length ?? 0}</span>
      </summary>
      <p className="securing-note">
        {t('Назначьте код конкретной физической единице. На складе сканирование только выбирает единицу; загрузка подтверждается отдельно.')}
      </p>
      {plan === undefined && <p className="securing-line">{t('Сначала рассчитайте актуальный план.')}</p>}
      {listed.length === 0 ? (
        <p className="securing-line">{t('Внешние коды ещё не назначены.')}</p>
      ) : (
        <ul className="securing-list">
          {listed.map(({ binding, unit, warnings }) => {
            const name = unit ? unit_label(unit) : binding.unitId
            return (
              <li key={binding.unitId} className="securing-item">
                <div className="securing-item__head">
                  <strong>{name}</strong>
                  <span className="securing-item__actions">
                    <Button size="sm" disabled={blocked || !unit} onClick={() => setEditing({ unitId: binding.unitId, isNew: false })}>
                      {t('Изменить код')}
                    </Button>
                    <Button
                      size="sm"
                      variant="danger"
                      aria-label={t('Удалить код единицы {p0}', { p0: name })}
                      disabled={blocked}
                      onClick={() => void remove(binding.unitId)}
                    >
                      {t('Удалить')}
                    </Button>
                  </span>
                </div>
                <p className="securing-line">
                  {t(KIND_NAMES[binding.kind])}: <code className="securing-code">{binding.value}</code>
                </p>
                {warnings.orphan && (
                  <p className="securing-warning">{t('Единица отсутствует в текущей схеме загрузки. Сканирование этого кода не сможет выбрать единицу.')}</p>
                )}
                {warnings.duplicate && (
                  <p className="securing-warning">{t('Этот код назначен нескольким единицам. Сканирование не выберет одну автоматически.')}</p>
                )}
              </li>
            )
          })}
        </ul>
      )}
      {error && (
        <p className="checks-alert" role="alert">
          {error}
        </p>
      )}
      <Button
        disabled={disabled || !can_assign_code({ editable: props.editable, busy: props.busy, saving, editorOpen: editing !== null }, record, units, container)}
        onClick={() => {
          const unitId = new_code_unit(record, units, container, props.selectedUnitId)
          if (unitId === undefined) return
          setError('')
          setEditing({ unitId, isNew: true })
        }}
      >
        {t('Назначить внешний код')}
      </Button>
      {editing && (
        <UnitCodeEditor
          project={project}
          plan={plan}
          container={container}
          unitId={editing.unitId}
          isNew={editing.isNew}
          present={props.present}
          onSave={props.onSave}
          onClose={() => setEditing(null)}
        />
      )}
    </details>
  )
}
