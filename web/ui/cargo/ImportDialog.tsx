// The table import: reads an Excel or CSV file into rows, previews them and adds or replaces the cargo list.
import { useEffect, useRef, useState, type DragEvent } from 'react'
import { FileSpreadsheet } from 'lucide-react'
import { export_cargo_template, type ExportFile } from '../../engine/io'
import type { CargoRow, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'
import { Dialog } from '../kit/Dialog'
import { imported_rows, row_totals } from './cargoRules'
import { Button } from '../kit/Button'
import { Table } from '../kit/Table'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'

export interface ImportDialogProps {
  readonly project: Project
  readonly disabled?: boolean
  /** Receives the complete new row list; a returned text is shown as the reason it was refused. */
  readonly onImport: (rows: CargoRow[]) => string | null | void | Promise<string | null | void>
  readonly onClose: () => void
  readonly onOpenDocumentImport?: () => void
  readonly onDownloadTemplate: (file: ExportFile) => void
}

const PREVIEW_ROWS = 6

export function ImportDialog({ project, disabled = false, onImport, onClose, onOpenDocumentImport, onDownloadTemplate }: ImportDialogProps) {
  const m = useMeasurements()
  const store = usePlannerStore()
  const reader = store.tableImport
  // The reading runs in the store, off the page's thread; the dialog shows what it reports.
  const { reading, loaded, errors } = usePlanner((s) => s.tableImport)
  const error = errors.length > 0 ? errors.map((p) => t(p)).join('\n') : null
  const inputRef = useRef<HTMLInputElement>(null)
  const [replace, setReplace] = useState(false)
  const [dragging, setDragging] = useState(false)

  useEffect(() => {
    reader.close()
    return () => reader.close()
  }, [reader])

  const read = (file: File | undefined) => {
    if (file) void reader.read(file)
  }

  const onDrop = (event: DragEvent) => {
    event.preventDefault()
    setDragging(false)
    read(event.dataTransfer.files[0])
  }

  const submit = async () => {
    if (!loaded) return
    const next = imported_rows(project, loaded.rows, replace)
    const first = validate_project({ ...project, cargo: next })[0]
    if (first) {
      reader.refuse(first)
      return
    }
    const refused = await onImport(next)
    if (typeof refused === 'string') reader.refuse(refused)
  }

  const totals = loaded ? row_totals(loaded.rows) : null
  const imperial = m.system === 'imperial'
  return (
    <Dialog
      title={t('Импорт грузов')}
      wide
      onClose={onClose}
      className="cargo-dialog cargo-import-dialog"
      footer={
        <>
          <Button onClick={onClose}>
            {t('Отмена')}
          </Button>
          <Button variant="primary" disabled={disabled || !loaded || reading} onClick={submit}>
            {t('Импортировать {p0} позиций', { p0: loaded?.rows.length ?? 0 })}
          </Button>
        </>
      }
    >
      <div onDragOver={(e) => e.preventDefault()} onDrop={onDrop} className="cargo-import">
        <p className="cargo-hint">
          {t('Загрузите Excel или CSV. Столбцы без единиц — в сантиметрах и килограммах; _in и _lb — в дюймах и фунтах. Предпросмотр — в единицах проекта.')}
        </p>
        {loaded && totals ? (
          <div className="cargo-import-loaded">
            <p className="cargo-import-summary">
              <FileSpreadsheet size={16} aria-hidden />
              <strong>{loaded.name}</strong>
              <span>
                {loaded.rows.length} {t('позиций ·', { p0: loaded.rows.length })} {totals.units} {t('мест ·', { p0: totals.units })} {`${m.n(totals.volume, 'volume', 2)} ${m.u('volume')}`}
              </span>
              <button type="button" className="cargo-link" onClick={reader.clear}>
                {t('Выбрать другой файл')}
              </button>
            </p>
            <Table className="cargo-preview">
              <thead>
                <tr>
                  <th scope="col">{t('Груз')}</th>
                  <th scope="col">{imperial ? t('Размеры, дюйм') : t('Размеры, см')}</th>
                  <th scope="col">{t('Кол-во')}</th>
                </tr>
              </thead>
              <tbody>
                {loaded.rows.slice(0, PREVIEW_ROWS).map((row) => (
                  <tr key={row.id}>
                    <td>{row.name}</td>
                    <td>{[row.length, row.width, row.height].map((v) => m.n(v, 'length', 1)).join(' × ')}</td>
                    <td>{row.quantity}</td>
                  </tr>
                ))}
              </tbody>
            </Table>
            {loaded.rows.length > PREVIEW_ROWS ? (
              <p className="cargo-hint">
                {t('Ещё {p0} позиций', { p0: loaded.rows.length - PREVIEW_ROWS })}
              </p>
            ) : null}
            <label className="cargo-check">
              <input type="checkbox" checked={replace} onChange={(e) => setReplace(e.currentTarget.checked)} />
              <span>
                {t('Заменить текущий список грузов')}
                <small className="cargo-hint">{t('По умолчанию новые позиции добавляются к существующим.')}</small>
              </span>
            </label>
          </div>
        ) : (
          <button
            type="button"
            className={`cargo-dropzone${dragging ? ' is-dragging' : ''}`}
            onClick={() => inputRef.current?.click()}
            onDragEnter={() => setDragging(true)}
            onDragLeave={() => setDragging(false)}
            disabled={reading}
          >
            <FileSpreadsheet size={28} aria-hidden />
            <strong>{reading ? t('Чтение таблицы…') : t('Перетащите таблицу сюда')}</strong>
            <span>{t('или нажмите, чтобы выбрать · .xlsx, .csv · до 10 МБ')}</span>
          </button>
        )}
        <input
          ref={inputRef}
          type="file"
          accept=".xlsx,.csv"
          hidden
          data-testid="cargo-import-file"
          onChange={(e) => {
            const file = e.currentTarget.files?.[0]
            e.currentTarget.value = ''
            read(file)
          }}
        />
        {error ? (
          <p className="cargo-error cargo-error--lines" role="alert">
            {error}
          </p>
        ) : null}
        <div className="cargo-import-extra">
          {onOpenDocumentImport ? (
            <Button onClick={onOpenDocumentImport}>
              {t('Импортировать документ, текст или черновик')}
            </Button>
          ) : null}
          <Button onClick={() => onDownloadTemplate(export_cargo_template())}>
            {t('Скачать шаблон CSV')}
          </Button>
        </div>
        <p className="cargo-note">
          {t('Обязательные столбцы: name, length_cm/length_in, width_cm/width_in, height_cm/height_in, quantity. Вес: weight_kg/weight_lb; неизвестные значения оставьте пустыми. Столбцы без единиц остаются метрическими.')}
        </p>
      </div>
    </Dialog>
  )
}
