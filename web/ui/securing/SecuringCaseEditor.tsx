// The securing case editor ("Securing case data"): a draft of one case on a copy of the project's record,
// bound to the physical facts of its container by "Check measurements against the current plan" and saved
// with the state key the dialog was opened on. A change of the present state makes it stale.
import { useRef, useState } from 'react'
import { CONFIRMATION_TEXTS, SECURING_TEXTS } from '../../engine/core/analysisTexts'
import type { Plan, Project } from '../../engine/core/model'
import { bind_case, type SecuringResult } from '../../engine/core/securing'
import { SECURING_LIMITS, SecuringCaseSchema, new_securing_case, type SecuringCase, type SecuringCases } from '../../engine/core/securingRecord'
import { t } from '../../engine/i18n'
import type { PanelCapture } from '../../session/securing/securingEdits'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { ForceField, Section, TextField } from './CaseFields'
import { NumberField } from './NumberField'
import { absent_unit_name, is_stale, placed_units, with_case } from './panelModel'
import { CASE_BIND_FAILED, CASE_CHECKED, CASE_FIELDS_INVALID, CASE_NOT_SAVED, CASE_PLAN_CHANGED, CASE_UNCHECKED } from './securingTexts'
import { SecuringProfile } from './SecuringProfile'
import { unit_label } from './unitLabel'
import { Select } from '../kit/Select'
import { Checkbox } from '../kit/Checkbox'

export interface SecuringCaseEditorProps {
  project: Project
  plan: Plan | undefined
  /** The copy of the project's record (or a new one) the case is saved into. */
  record: SecuringCases
  initial: SecuringCase
  isNew: boolean
  present: PanelCapture
  /** The panel's evaluation of the case, when there is one. */
  result: SecuringResult | undefined
  onSave: (record: SecuringCases, capture: PanelCapture) => Promise<boolean>
  onClose: () => void
}

type Confirmation = keyof SecuringCase['confirmations']

export function SecuringCaseEditor(props: SecuringCaseEditorProps) {
  const [opened] = useState(props.present)
  const [draft, setDraft] = useState(props.initial)
  const [checked, setChecked] = useState(false)
  const [saving, setSaving] = useState(false)
  const [binding, setBinding] = useState(false)
  const [message, setMessage] = useState('')
  // Choosing another unit starts the fields afresh.
  const [generation, setGeneration] = useState(0)
  const stale = is_stale(opened, props.present)
  const off = stale || saving
  // The latest props, for answers that arrive after an await.
  const latest = useRef(props)
  latest.current = props

  const units = placed_units(props.project, props.plan)
  const own = units.get(draft.unitId)
  const edit = (change: (d: SecuringCase) => SecuringCase) => setDraft((d) => change(structuredClone(d)))
  const force = (label: string, value: number | null, set: (d: SecuringCase, v: number | null) => void) => (
    <ForceField label={label} value={value} disabled={off} onChange={(v) => edit((d) => (set(d, v), d))} />
  )

  const check = async () => {
    const { project, plan, present } = latest.current
    setBinding(true)
    setMessage('')
    try {
      const bound = await bind_case(project, plan, draft.unitId, props.record.epoch)
      const now = latest.current
      if (is_stale(opened, now.present) || is_stale(present, now.present) || now.project !== project || now.plan !== plan) {
        setMessage(t(CASE_PLAN_CHANGED))
        return
      }
      setDraft((d) => ({ ...d, binding: bound }))
      setChecked(true)
    } catch {
      setMessage(t(CASE_BIND_FAILED))
    } finally {
      setBinding(false)
    }
  }

  const save = async () => {
    if (stale || saving) return
    const parsed = SecuringCaseSchema.safeParse(draft)
    if (!parsed.success) {
      setMessage(t(CASE_FIELDS_INVALID))
      return
    }
    setSaving(true)
    setMessage('')
    let saved = false
    try {
      saved = await props.onSave(with_case(props.record, parsed.data), opened)
    } catch {
      saved = false
    }
    setSaving(false)
    if (saved) props.onClose()
    else setMessage(t(CASE_NOT_SAVED))
  }

  const close = () => {
    if (!saving) props.onClose()
  }

  const statusLine = stale
    ? t(CASE_PLAN_CHANGED)
    : checked || (props.result !== undefined && props.result.status !== 'stale')
      ? t(CASE_CHECKED)
      : t(CASE_UNCHECKED)

  const title = t('Данные случая крепления')
  return (
    <Dialog
      title={title}
      wide
      onClose={close}
      unsaved={!stale && !saving && JSON.stringify(draft) !== JSON.stringify(props.initial)}
      busy={saving}
      footer={
        <>
          <Button disabled={saving} onClick={close}>
            {t('Отмена')}
          </Button>
          <Button type="submit" form="securing-case-form" variant="primary" disabled={off}>
            {t('Сохранить')}
          </Button>
        </>
      }
    >
      <form
        id="securing-case-form"
        aria-label={title}
        className="securing-form"
        onSubmit={(event) => {
          event.preventDefault()
          void save()
        }}
      >
        <h3 className="checks-panel__heading">{props.isNew ? t('Новый случай крепления') : title}</h3>
        <TextField label={t('Название случая')} value={draft.name} max={120} disabled={off} onChange={(v) => edit((d) => ({ ...d, name: v }))} />
        {props.isNew && (
          <Field label={t('Единица груза')}>
            <Select
              value={draft.unitId}
              disabled={off}
              onChange={(e) => {
                // Another unit starts a new case; the id and the name stay.
                const next = new_securing_case(e.target.value)
                setDraft((d) => ({ ...next, id: d.id, name: d.name }))
                setChecked(false)
                setGeneration((g) => g + 1)
              }}
            >
              {[...units.values()].map((u) => (
                <option key={u.unitId} value={u.unitId}>
                  {unit_label(u)}
                </option>
              ))}
              {!own && <option value={draft.unitId}>{`${absent_unit_name(props.project, draft.unitId)} · ${t('Неизвестно')}`}</option>}
            </Select>
          </Field>
        )}
        <div key={generation} className="securing-fields">
          <SecuringProfile profile={draft.profile} disabled={off} onChange={(profile) => edit((d) => ({ ...d, profile }))} />
          <TextField label={t('Документ или идентификатор транспортного средства')} value={draft.vehicleReference} disabled={off} onChange={(v) => edit((d) => ({ ...d, vehicleReference: v }))} />
          <Section title={t('Трение и поверхность')}>
            <NumberField label={t('Коэффициент трения μ')} value={draft.friction.value} min={0} max={1} disabled={off} onChange={(v) => edit((d) => ((d.friction.value = v), d))} />
            <TextField label={t('Источник коэффициента трения')} value={draft.friction.source} disabled={off} onChange={(v) => edit((d) => ((d.friction.source = v), d))} />
          </Section>
          <Section title={t('Ремни и измеренное натяжение')}>
            <p className="securing-note">{t(SECURING_TEXTS.notes.lcStf)}</p>
            {force(t('LC ремня'), draft.restraint.lcDaN, (d, v) => (d.restraint.lcDaN = v))}
            {force(t('STF ремня'), draft.restraint.stfDaN, (d, v) => (d.restraint.stfDaN = v))}
            {force(t('Измеренное натяжение в левой ветви'), draft.restraint.measuredLeftDaN, (d, v) => (d.restraint.measuredLeftDaN = v))}
            {force(t('Измеренное натяжение в правой ветви'), draft.restraint.measuredRightDaN, (d, v) => (d.restraint.measuredRightDaN = v))}
            <NumberField label={`${t('Угол ремня к полу')}, °`} value={draft.restraint.angleDegrees} min={0} max={90} disabled={off} onChange={(v) => edit((d) => ((d.restraint.angleDegrees = v), d))} />
            <TextField label={t('Документация или маркировка ремня')} value={draft.restraint.labelReference} disabled={off} onChange={(v) => edit((d) => ((d.restraint.labelReference = v), d))} />
            <TextField label={t('Источник измеренного натяжения')} value={draft.restraint.measurementReference} disabled={off} onChange={(v) => edit((d) => ((d.restraint.measurementReference = v), d))} />
          </Section>
          <Section title={t('Точки крепления и минимум оператора')}>
            {force(t('Допустимое усилие одной точки крепления'), draft.anchors.capacityDaN, (d, v) => (d.anchors.capacityDaN = v))}
            <NumberField label={t('Количество независимых точек крепления')} value={draft.anchors.count} min={0} max={SECURING_LIMITS.maxAnchors} integer disabled={off} onChange={(v) => edit((d) => ((d.anchors.count = v), d))} />
            <NumberField label={t('Минимальное количество ремней по требованию оператора')} value={draft.minimum.straps} min={0} max={SECURING_LIMITS.maxStraps} integer disabled={off} onChange={(v) => edit((d) => ((d.minimum.straps = v), d))} />
            <TextField label={t('Документация точек крепления')} value={draft.anchors.reference} disabled={off} onChange={(v) => edit((d) => ((d.anchors.reference = v), d))} />
            <TextField label={t('Источник минимального количества ремней')} value={draft.minimum.reference} disabled={off} onChange={(v) => edit((d) => ((d.minimum.reference = v), d))} />
          </Section>
          <Section title={t('Область расчёта и подтверждённые условия')}>
            {(Object.keys(CONFIRMATION_TEXTS) as Confirmation[]).map((key) => (
              <Checkbox
                key={key}
                checked={draft.confirmations[key]}
                disabled={off}
                onChange={(e) => edit((d) => ((d.confirmations[key] = e.target.checked), d))}
                label={t(CONFIRMATION_TEXTS[key])}
              />
            ))}
          </Section>
        </div>
        <p className="securing-status" role="status">
          {statusLine}
        </p>
        <Button className="securing-check" disabled={off || binding || props.plan === undefined || !own} onClick={() => void check()}>
          {t('Сверить измерения с текущим планом')}
        </Button>
        {message && (
          <p className="checks-alert" role="alert">
            {message}
          </p>
        )}
      </form>
    </Dialog>
  )
}
