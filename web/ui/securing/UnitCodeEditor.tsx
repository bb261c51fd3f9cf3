// The unit code editor ("Assign an external code"): one unit, a kind and the typed code, parsed on every
// change. Enter only checks the code; "Assign code" saves the record with the key the dialog was opened on.
import { useState } from 'react'
import { units_with_code } from '../../engine/core/identifierWarnings'
import { ExternalIdentifierBindingsSchema, IDENTIFIER_LIMITS, parse_code_as, type IdentifierKind } from '../../engine/core/identifiers'
import type { Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import type { PanelCapture } from '../../session/securing/securingEdits'
import type { ExternalIdentifierBindings } from '../../engine/core/identifiers'
import { Field } from '../kit/Field'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { is_stale, placed_units, uncoded_units, units_in_container, with_binding } from './panelModel'
import { CODE_NOT_SAVED, CODE_PLAN_CHANGED, CODE_VALIDATED, KIND_NAMES } from './securingTexts'
import { unit_label } from './unitLabel'
import { Select } from '../kit/Select'

export interface UnitCodeEditorProps {
  project: Project
  plan: Plan | undefined
  container: number
  unitId: string
  isNew: boolean
  present: PanelCapture
  onSave: (record: ExternalIdentifierBindings, capture: PanelCapture) => Promise<boolean>
  onClose: () => void
}

export function UnitCodeEditor(props: UnitCodeEditorProps) {
  const [opened] = useState(props.present)
  const [record] = useState(props.project.unitIdentifiers)
  const [unitId, setUnitId] = useState(props.unitId)
  const existing = record?.bindings.find((b) => b.unitId === props.unitId)
  const [kind, setKind] = useState<IdentifierKind>(existing?.kind ?? 'sscc')
  const [value, setValue] = useState(existing?.value ?? '')
  const [validated, setValidated] = useState(false)
  const [saving, setSaving] = useState(false)
  const [message, setMessage] = useState('')
  const stale = is_stale(opened, props.present)

  const units = placed_units(props.project, props.plan)
  const offered = props.isNew ? uncoded_units(record, units, props.container) : units_in_container(units, props.container)
  // The kind chosen decides how the text is read: an SSCC asked as a barcode stays an SSCC, other texts are no SSCC.
  const parsed = parse_code_as(kind, value)
  const others = parsed.status === 'valid' ? units_with_code(record, parsed, unitId) : []

  const assign = async () => {
    if (stale || saving) return
    setValidated(true)
    if (parsed.status === 'invalid') return
    const next = with_binding(record, { unitId, kind: parsed.kind, value: parsed.value })
    if (!ExternalIdentifierBindingsSchema.safeParse(next).success) {
      setMessage(t(CODE_NOT_SAVED))
      return
    }
    setSaving(true)
    setMessage('')
    let saved = false
    try {
      saved = await props.onSave(next, opened)
    } catch {
      saved = false
    }
    setSaving(false)
    if (saved) props.onClose()
    else setMessage(t(CODE_NOT_SAVED))
  }
  const close = () => {
    if (!saving) props.onClose()
  }

  return (
    <Dialog
      title={t('Назначить внешний код')}
      onClose={close}
      unsaved={!stale && !saving && (value !== (existing?.value ?? '') || kind !== (existing?.kind ?? 'sscc') || unitId !== props.unitId)}
      busy={saving}
      footer={
        <>
          <Button disabled={saving} onClick={close}>
            {t('Отмена')}
          </Button>
          <Button variant="primary" disabled={stale || saving || unitId === '' || value === ''} onClick={() => void assign()}>
            {t('Назначить код')}
          </Button>
        </>
      }
    >
      <form aria-label={t('Назначение внешнего кода')} className="securing-form" onSubmit={(event) => event.preventDefault()}>
        <p className="securing-note">
          {t('Проверьте выбранную единицу и код, затем нажмите «Назначить код». Название груза или артикул не идентифицируют физическую единицу.')}
        </p>
        <Field label={t('Единица груза')} hint={t('Внутренний ID единицы: {p0}', { p0: unitId })}>
          <Select value={unitId} disabled={stale || saving || !props.isNew} onChange={(e) => setUnitId(e.target.value)}>
            {offered.map((u) => (
              <option key={u.unitId} value={u.unitId}>
                {unit_label(u)}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={t('Тип внешнего кода')}>
          <Select
            value={kind}
            disabled={stale || saving}
            onChange={(e) => {
              setKind(e.target.value === 'barcode' ? 'barcode' : 'sscc')
              setValidated(false)
            }}
          >
            <option value="sscc">{t(KIND_NAMES.sscc)}</option>
            <option value="barcode">{t(KIND_NAMES.barcode)}</option>
          </Select>
        </Field>
        <Field label={t('Внешний код')}>
          <input
            className="input securing-code"
            type="text"
            inputMode={kind === 'sscc' ? 'numeric' : 'text'}
            maxLength={IDENTIFIER_LIMITS.maxScanLength}
            autoComplete="off"
            autoCapitalize="off"
            autoCorrect="off"
            spellCheck={false}
            value={value}
            disabled={stale || saving}
            onChange={(e) => {
              setValue(e.target.value)
              setValidated(false)
              setMessage('')
            }}
            onKeyDown={(e) => {
              // A scanner's Enter checks the code; only the button saves.
              if (e.key !== 'Enter') return
              e.preventDefault()
              setValidated(true)
            }}
          />
        </Field>
        <ul className="checks-notes">
          <li>
            {t(
              'SSCC состоит из 18 цифр, включая контрольную; ведущие нули сохраняются. Поддерживаются отдельные SSCC с AI (00). Остальные коды сравниваются точно, с учётом регистра.',
            )}
          </li>
          <li>{t('Ввод сканером или Enter проверяет код, но не сохраняет назначение автоматически.')}</li>
        </ul>
        {parsed.status === 'valid' && (
          <p className="securing-line">{t('Будет сохранено: {p0} — {p1}', { p0: t(KIND_NAMES[parsed.kind]), p1: parsed.value })}</p>
        )}
        {validated && (
          <p className={parsed.status === 'valid' ? 'securing-line' : 'checks-alert'} role="status">
            {parsed.status === 'valid' ? t(CODE_VALIDATED) : t(parsed.reason)}
          </p>
        )}
        {others.length > 0 && (
          <p className="securing-warning" role="alert">
            {t('Этот код уже назначен другим единицам: {p0}. Сканирование будет неоднозначным.', { p0: others.join(', ') })}
          </p>
        )}
        {stale && (
          <p className="checks-alert" role="alert">
            {t(CODE_PLAN_CHANGED)}
          </p>
        )}
        {message && (
          <p className="checks-alert" role="alert">
            {message}
          </p>
        )}
      </form>
    </Dialog>
  )
}
