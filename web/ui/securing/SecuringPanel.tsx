// The checks tab's securing section: the cases about units of the shown container with their evaluation,
// adding, editing and deleting cases. Saves go out through onSave with what the dialog was opened on.
import { useState } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { SECURING_TEXTS } from '../../engine/core/analysisTexts'
import type { SecuringResult } from '../../engine/core/securing'
import { new_securing_case, new_securing_cases, type SecuringCase, type SecuringCases } from '../../engine/core/securingRecord'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Table } from '../kit/Table'
import type { PanelCapture } from '../../session/securing/securingEdits'
import { useMeasurements } from '../kit/measurements'
import { SecuringCaseEditor } from './SecuringCaseEditor'
import { absent_unit_name, can_add_case, listed_cases, new_case_unit, placed_units, without_case, type PlacedUnit } from './panelModel'
import { CASE_NOT_SAVED, NEW_CASE } from './securingTexts'
import { unit_label } from './unitLabel'
import { useSecuringResults } from './useSecuringResults'
import './securing.css'

export interface SecuringPanelProps {
  project: Project
  /** The stored plan, also when it is stale. */
  plan: Plan | undefined
  /** The plan card's container. */
  container: number
  selectedUnitId: string | null
  /** The present state: the panel key of the project and stored plan, the project id and the workspace epoch. */
  present: PanelCapture
  /** Edits are allowed (can_edit). */
  editable: boolean
  /** A calculation or search runs. */
  busy: boolean
  /** Saves the record unless the state changed since `capture`; true when saved. */
  onSave: (record: SecuringCases, capture: PanelCapture) => Promise<boolean>
}

interface Editing {
  record: SecuringCases
  draft: SecuringCase
  isNew: boolean
}

function ResultDetails({ result }: { result: SecuringResult }) {
  const m = useMeasurements()
  const calculated = result.status === 'reference-calculated'
  return (
    <>
      {result.reasons.length > 0 && (
        <ul className="securing-reasons">
          {result.reasons.map((r) => (
            <li key={r}>{t(r)}</li>
          ))}
        </ul>
      )}
      {result.missing.length > 0 && (
        <details className="checks-details">
          <summary>{t('Что уточнить')}</summary>
          <ul className="checks-notes">
            {result.missing.map((r) => (
              <li key={r}>{t(r)}</li>
            ))}
          </ul>
        </details>
      )}
      <Table className="checks-table">
        <thead>
          <tr>
            <th scope="col">{t('Направление расчёта')}</th>
            <th scope="col">{t('Расчётное усилие')}</th>
            <th scope="col">{t('Устойчивость без ремней')}</th>
            <th scope="col">{t('Справочное количество ремней')}</th>
          </tr>
        </thead>
        <tbody>
          {result.directions.map((d) => (
            <tr key={d.key}>
              <th scope="row">{t(SECURING_TEXTS.directions[d.key])}</th>
              <td>{d.demandDaN === null ? '—' : `${m.n(d.demandDaN, 'force', 2)} ${m.u('force')}`}</td>
              <td>
                {d.stable === null ? '—' : d.stable ? t('Подтверждена') : t('Не подтверждена ({p0})', { p0: `${m.n(d.tippingLeverCm, 'length', 1)} ${m.u('length')}` })}
              </td>
              <td>{calculated && d.slidingStraps !== null ? d.slidingStraps : '—'}</td>
            </tr>
          ))}
        </tbody>
      </Table>
      {calculated && <p className="securing-line">{t('Требуется независимых точек крепления: {p0}', { p0: result.requiredAnchorCount ?? '—' })}</p>}
    </>
  )
}

function CaseItem(props: {
  item: SecuringCase
  unit: PlacedUnit | undefined
  /** The unit's name when the plan does not hold it. */
  absentName: string
  result: SecuringResult | undefined
  open: boolean
  blocked: boolean
  onEdit: () => void
  onDelete: () => void
}) {
  const { item, unit, result } = props
  const name = item.name.trim() || t(NEW_CASE)
  return (
    <li className="securing-item">
      <div className="securing-item__head">
        <strong>{name}</strong>
        <span className="securing-item__actions">
          <Button size="sm" disabled={props.blocked} onClick={props.onEdit}>
            {t('Изменить {p0}', { p0: name })}
          </Button>
          <Button size="sm" variant="danger" disabled={props.blocked} onClick={props.onDelete}>
            {t('Удалить')}
          </Button>
        </span>
      </div>
      <p className="securing-line">{unit ? unit_label(unit) : `${props.absentName} · ${t('Единица груза не найдена в текущей схеме загрузки.')}`}</p>
      {result && (
        <>
          <p className="securing-status" data-status={result.status}>
            {t(SECURING_TEXTS.statuses[result.status])}
          </p>
          <p className="securing-line">
            {result.status === 'reference-calculated' && !props.open && result.referenceCount !== null
              ? t(SECURING_TEXTS.count, { p0: result.referenceCount })
              : t(SECURING_TEXTS.countUndetermined)}
          </p>
          <ResultDetails result={result} />
        </>
      )}
      {item.vehicleReference.trim() !== '' && <p className="securing-line">{item.vehicleReference}</p>}
      {result?.sourceUrl && (
        <a className="checks-link" href={result.sourceUrl} target="_blank" rel="noreferrer">
          {result.sourceReference}
        </a>
      )}
    </li>
  )
}

export function SecuringPanel(props: SecuringPanelProps) {
  const { project, plan, container } = props
  const record = project.securing
  const evaluation = useSecuringResults(project, plan)
  const [editing, setEditing] = useState<Editing | null>(null)
  const [saving, setSaving] = useState(false)
  const [error, setError] = useState('')
  const units = placed_units(project, plan)
  const cases = listed_cases(record, units, container)
  const resultOf = (id: string) => evaluation.results?.find((r) => r.caseId === id)
  // A case opened while a save is on its way would be stale the moment the save lands, its fields
  // turning off under the user's keys: editing waits for the save, as adding does.
  const blocked = editing !== null || saving || !props.editable || props.busy

  const add = () => {
    const unitId = new_case_unit(units, container, props.selectedUnitId)
    if (unitId === undefined) return
    setError('')
    setEditing({ record: structuredClone(record ?? new_securing_cases()), draft: new_securing_case(unitId), isNew: true })
  }
  const remove = async (id: string) => {
    if (!record) return
    setSaving(true)
    setError('')
    let saved = false
    try {
      saved = await props.onSave(without_case(record, id), props.present)
    } catch {
      saved = false
    }
    setSaving(false)
    if (!saved) setError(t(CASE_NOT_SAVED))
  }

  return (
    <details className="checks-panel securing-panel" open>
      <summary className="checks-panel__title">
        {t(SECURING_TEXTS.title)} <span className="checks-panel__sub">{record?.cases.length ?? 0}</span>
      </summary>
      <ul className="checks-notes">
        <li>{t(SECURING_TEXTS.notes.slidingOnly)}</li>
        <li>{t(SECURING_TEXTS.notes.savedPlan)}</li>
        <li>{t(SECURING_TEXTS.notes.alternatives)}</li>
      </ul>
      {plan === undefined && <p className="securing-line">{t('Сначала рассчитайте актуальный план.')}</p>}
      {evaluation.running && (record?.cases.length ?? 0) > 0 && <p className="securing-line">{t('Проверка данных крепления…')}</p>}
      {evaluation.failed && <p className="checks-alert">{t('Не удалось проверить случаи крепления. Повторите после обновления плана.')}</p>}
      {cases.length === 0 ? (
        <p className="securing-line">{t('Случаи крепления ещё не сохранены.')}</p>
      ) : (
        <ul className="securing-list">
          {cases.map((c) => (
            <CaseItem
              key={c.id}
              item={c}
              unit={units.get(c.unitId)}
              absentName={absent_unit_name(project, c.unitId)}
              result={resultOf(c.id)}
              open={editing?.draft.id === c.id}
              blocked={blocked}
              onEdit={() => {
                setError('')
                setEditing({ record: structuredClone(record!), draft: structuredClone(c), isNew: false })
              }}
              onDelete={() => void remove(c.id)}
            />
          ))}
        </ul>
      )}
      {error && (
        <p className="checks-alert" role="alert">
          {error}
        </p>
      )}
      {editing === null && (
        <Button disabled={!can_add_case({ editable: props.editable, busy: props.busy, saving }, record, units, container)} onClick={add}>
          {t('Добавить случай крепления')}
        </Button>
      )}
      {editing && (
        <SecuringCaseEditor
          project={project}
          plan={plan}
          record={editing.record}
          initial={editing.draft}
          isNew={editing.isNew}
          present={props.present}
          result={resultOf(editing.draft.id)}
          onSave={props.onSave}
          onClose={() => setEditing(null)}
        />
      )}
    </details>
  )
}
