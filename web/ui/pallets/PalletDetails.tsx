// The details of one pallet row ("Pallet contents"): what it carries, and its name, note and measured
// support area, the only members of a built pallet the user may change.
import { useId, useState } from 'react'
import type { CargoRow } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Dialog } from '../kit/Dialog'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'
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
      <button type="button" className="button" onClick={onClose}>
        {t('Закрыть')}
      </button>
      <button type="submit" form="pallet-details" className="button button--primary" disabled={disabled || !can_save_details(draft)}>
        {t('Сохранить')}
      </button>
    </>
  )

  return (
    <Dialog title={t('Содержимое паллеты')} onClose={onClose} wide footer={footer} className="pallet-dialog">
      <PalletSummary row={cargo} />
      <p className="pallet-note">{t('Содержимое паллеты связано с исходными единицами. Чтобы изменить сборку, вернитесь к версии до паллетирования.')}</p>
      <form
        id="pallet-details"
        className="pallet-dialog__grid"
        onSubmit={(event) => {
          event.preventDefault()
          save()
        }}
      >
        <label className="field">
          <span className="field__label">{t('Название')}</span>
          <input className="input" required maxLength={MAX_PALLET_NAME} value={draft.name} disabled={disabled} onChange={(e) => set('name', e.target.value)} />
        </label>
        <label className="field">
          <span className="field__label">{t('Примечание')}</span>
          <textarea className="textarea" maxLength={MAX_PALLET_NOTE} value={draft.note} disabled={disabled} onChange={(e) => set('note', e.target.value)} />
        </label>
        <div className="field">
          <label className="field__label" htmlFor={`${id}-area`}>
            {t('Фактическая площадь опоры')}, {m.u('area')}
          </label>
          <MetricInput
            id={`${id}-area`}
            className="input"
            quantity="area"
            min={0}
            step={0.01}
            value={draft.bearingArea}
            placeholder={t('Не подтверждено')}
            disabled={disabled}
            aria-describedby={`${id}-area-hint`}
            onChange={(v) => set('bearingArea', v)}
          />
          <span id={`${id}-area-hint`} className="field__hint">
            {t('Укажите измеренную общую площадь контакта опор или полозьев с полом. Площадь настила не подставляется автоматически; пустое поле означает, что площадь опоры неизвестна.')}
          </span>
        </div>
      </form>
      {error ? (
        <p className="field__error" role="alert">
          {t(error)}
        </p>
      ) : null}
    </Dialog>
  )
}
