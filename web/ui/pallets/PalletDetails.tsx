// The details of one pallet row ("Pallet contents"): what it carries, and its name, note and measured
// support area, the only members of a built pallet the user may change.
import { useId, useState } from 'react'
import type { CargoRow } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { MetricInput } from '../kit/MetricInput'
import { field_precision } from '../../engine/core/units'
import { useMeasurements } from '../kit/measurements'
import { Notice } from '../kit/Notice'
import { can_save_details, details_draft, edited_pallet_row, MAX_PALLET_NAME, MAX_PALLET_NOTE, type DetailsDraft } from './palletDetailsModel'
import { PalletSummary } from './PalletSummary'
import './pallets.css'

export interface PalletDetailsProps {
  /** A pallet row. */
  cargo: CargoRow
  disabled: boolean
  /** The edited row, committed by the shell as an ordinary cargo edit. */
  onSave: (row: CargoRow) => void
  onClose: () => void
}

export function PalletDetails({ cargo, disabled, onSave, onClose }: PalletDetailsProps) {
  const id = useId()
  const m = useMeasurements()
  const [draft, setDraft] = useState<DetailsDraft>(() => details_draft(cargo))
  const [error, setError] = useState('')
  const set = <K extends keyof DetailsDraft>(key: K, value: DetailsDraft[K]) => {
    setError('')
    setDraft((d) => ({ ...d, [key]: value }))
  }
  const save = () => {
    const edited = edited_pallet_row(cargo, draft)
    if (edited === null) return
    if ('problem' in edited) setError(edited.problem)
    else onSave(edited.row)
  }

  const footer = (
    <>
      <Button onClick={onClose}>{t('Закрыть')}</Button>
      <Button type="submit" form={`${id}-form`} variant="primary" disabled={disabled || !can_save_details(draft)}>
        {t('Сохранить')}
      </Button>
    </>
  )

  return (
    <Dialog title={t('Содержимое паллеты')} onClose={onClose} unsaved={!disabled && JSON.stringify(draft) !== JSON.stringify(details_draft(cargo))} wide footer={footer} className="pallet-dialog">
      <div className="pallet-dialog__columns">
        <div className="pallet-dialog__column">
          <PalletSummary row={cargo} />
        </div>
        <form
          id={`${id}-form`}
          className="pallet-dialog__column"
          onSubmit={(event) => {
            event.preventDefault()
            save()
          }}
        >
          <Field label={t('Название')}>
            <input className="input" required maxLength={MAX_PALLET_NAME} value={draft.name} disabled={disabled} onChange={(e) => set('name', e.target.value)} />
          </Field>
          <Field label={t('Примечание')}>
            <textarea className="textarea" rows={4} maxLength={MAX_PALLET_NOTE} value={draft.note} disabled={disabled} onChange={(e) => set('note', e.target.value)} />
          </Field>
          <Field
            label={`${t('Фактическая площадь опоры')}, ${m.u('area')}`}
            htmlFor={`${id}-area`}
            hint={t('Укажите измеренную общую площадь контакта опор или полозьев с полом. Площадь настила не подставляется автоматически; пустое поле означает, что площадь опоры неизвестна.')}
          >
            <MetricInput
              id={`${id}-area`}
              className="input"
              quantity="area"
              precision={field_precision('area')}
              min={0}
              step={0.01}
              value={draft.bearingArea}
              placeholder={t('Не подтверждено')}
              disabled={disabled}
              aria-describedby={`${id}-area-hint`}
              onChange={(v) => set('bearingArea', v)}
            />
          </Field>
          {error ? (
            <Notice tone="error" as="p" role="alert">
              {t(error)}
            </Notice>
          ) : null}
          <p className="pallet-note">{t('Содержимое паллеты связано с исходными единицами. Чтобы изменить сборку, вернитесь к версии до паллетирования.')}</p>
        </form>
      </div>
    </Dialog>
  )
}
