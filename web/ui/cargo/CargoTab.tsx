// The cargo tab: the active project's rows with search, filter, row actions and the cargo dialogs.
import { ArrowDownToLine, Check, CircleDashed, Layers, MoreHorizontal, MoveVertical, Pencil, Plus, Redo2, Search, Undo2, Upload, X } from 'lucide-react'
import type { ExportFile } from '../../engine/io'
import { fill } from '../../engine/core/messages'
import type { CargoRow, OrderMode, Plan, Project } from '../../engine/core/model'
import { effectiveRotation } from '../../engine/core/readings'
import { new_cargo_row, shape_label, unit_volume } from '../../engine/core/records'
import { validate_project } from '../../engine/core/validate'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { UnitSystemProvider, useMeasurements, type Measurements } from '../kit/measurements'
import { Dialog } from '../kit/Dialog'
import { CargoForm } from './CargoForm'
import { ImportDialog } from './ImportDialog'
import { OrderDialog } from './OrderDialog'
import { RowSymbol } from './RowSymbol'
import './cargo.css'
import { copy_row } from '../../engine/core/catalogueRows'
import { cargo_commands } from '../../session/cargo/cargoCommands'
import { listed_rows, placed_counts, row_totals, type ShapeFilter } from './cargoRules'
import type { CargoDialog } from '../../session/store/view'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'
import { Table } from '../kit/Table'

export interface CargoTabProps {
  readonly project: Project
  readonly catalog: readonly CargoRow[]
  /** The project's current plan, or null when there is none or it is stale. */
  readonly plan?: Plan | null
  readonly experience: 'simple' | 'full'
  readonly editsDisabled?: boolean
  readonly canUndo?: boolean
  readonly canRedo?: boolean
  readonly onUndo?: () => void
  readonly onRedo?: () => void
  readonly selectedRowId?: string | null
  /** Selects a row (null: none); the selected unit is cleared with it. */
  readonly onSelectRow: (id: string | null) => void
  /** With a current plan: show the container of the row's first placed unit, every loading step, playback stopped. */
  readonly onShowRowInPlan?: (rowId: string) => void
  /** The store's edit_project: true when the change was committed. */
  readonly onEditProject: (patch: Partial<Project>) => boolean | Promise<boolean>
  /** Persists the workspace with this catalogue: true when stored. */
  readonly onPersistCatalog: (catalog: CargoRow[]) => boolean | Promise<boolean>
  /** Shows a notice; the text is a source-language text with its parameters filled in. */
  readonly onNotice: (text: string) => void
  readonly onFirstCargo?: () => void
  readonly onOpenPallet?: (rowId: string) => void
  readonly onOpenDocumentImport?: () => void
  readonly onDownload: (file: ExportFile) => void
  readonly lastStorageError?: string | null
  /** The cargo form or the import dialog was closed. */
  readonly onDialogClose?: () => void
  /** The list's search text (full experience) and shape filter. */
  readonly search: string
  readonly shapeFilter: ShapeFilter
  readonly onSearch: (text: string) => void
  readonly onShapeFilter: (filter: ShapeFilter) => void
  /** The open cargo dialog; onDialog opens one, or closes it with null. */
  readonly dialog: CargoDialog | null
  readonly onDialog: (dialog: CargoDialog | null) => void
}

export function CargoTab(props: CargoTabProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <CargoTabBody {...props} />
    </UnitSystemProvider>
  )
}

function dimensions(row: CargoRow, m: Measurements): string {
  const figures = row.shape === 'cylinder' ? `Ø${m.n(row.length, 'length', 1)} × ${m.n(row.height, 'length', 1)}` : [row.length, row.width, row.height].map((v) => m.n(v, 'length', 1)).join(' × ')
  return `${figures} ${m.u('length')}`
}

function CargoTabBody(props: CargoTabProps) {
  const { project, catalog, plan, experience, editsDisabled = false, selectedRowId, onEditProject, search, shapeFilter: filter, dialog: open } = props
  const m = useMeasurements()
  const full = experience === 'full'
  const rows = project.cargo
  const listed = listed_rows(rows, full ? search : '', full ? filter : 'all')
  const placed = placed_counts(plan)
  const totals = row_totals(rows)
  const rowOf = (id: string) => rows.find((r) => r.id === id)
  const orderMode: OrderMode = project.orderMode ?? 'auto'
  const setOpen = props.onDialog
  const commands = cargo_commands({ ...props, dialog: open })
  const { close, openRow, addRow, saveRow, copyRow, saveTemplate, moveRow, deleteRow, saveOrder, importRows } = commands

  const clickRow = (row: CargoRow) => {
    props.onSelectRow(selectedRowId === row.id ? null : row.id)
    if (plan) props.onShowRowInPlan?.(row.id)
  }

  const openActions = open?.kind === 'cargo-actions' || open?.kind === 'cargo-delete' ? rowOf(open.rowId) : undefined
  const actionsIndex = openActions ? rows.indexOf(openActions) : -1

  return (
    <section className="cargo-tab" aria-label={t('Грузы')}>
      <div className="cargo-tools">
        {full ? (
          <div className="cargo-search">
            <Search size={15} aria-hidden />
            <input className="cargo-input" type="search" aria-label={t('Поиск груза')} placeholder={t('Найти груз...')} value={search} onChange={(e) => props.onSearch(e.currentTarget.value)} />
            {search ? (
              <IconButton label={t('Очистить поиск')} onClick={() => props.onSearch('')}>
                <X size={14} aria-hidden />
              </IconButton>
            ) : null}
          </div>
        ) : (
          <span className="cargo-tools__spacer" />
        )}
        <Button onClick={() => setOpen({ kind: 'cargo-import' })}>
          <Upload size={15} aria-hidden />
          {t('Импорт')}
        </Button>
        <Button variant="primary" disabled={editsDisabled} onClick={addRow}>
          <Plus size={15} aria-hidden />
          {t('Добавить')}
        </Button>
      </div>

      <div className="cargo-filters">
        {full ? (
          <div className="cargo-chips" role="group" aria-label={t('Форма груза')}>
            {(
              [
                ['all', t('Все грузы')],
                ['box', t('Прямоугольные')],
                ['cylinder', t('Цилиндры')],
              ] as const
            ).map(([value, label]) => (
              <button key={value} type="button" className={`cargo-chip${filter === value ? ' is-active' : ''}`} aria-pressed={filter === value} onClick={() => props.onShapeFilter(value)}>
                {label}
              </button>
            ))}
          </div>
        ) : (
          <span className="cargo-tools__spacer" />
        )}
        <div className="cargo-history">
          <IconButton title={t('Отменить (Ctrl+Z)')} label={t('Отменить изменение')} disabled={editsDisabled || !props.canUndo} onClick={props.onUndo}>
            <Undo2 size={15} aria-hidden />
          </IconButton>
          <IconButton title={t('Повторить (Ctrl+Shift+Z)')} label={t('Повторить изменение')} disabled={editsDisabled || !props.canRedo} onClick={props.onRedo}>
            <Redo2 size={15} aria-hidden />
          </IconButton>
        </div>
      </div>

      {full ? (
        <div className="cargo-quick">
          <Button variant="quiet" onClick={() => setOpen({ kind: 'cargo-templates' })}>
            {t('Из шаблона')}
            {catalog.length > 0 ? ` (${catalog.length})` : ''}
          </Button>
          <Button
            variant="quiet"
            disabled={rows.length < 2}
            onClick={() => setOpen({ kind: 'cargo-order', startId: selectedRowId ?? null })}
          >
            {t('Порядок')}
          </Button>
          <label className="cargo-priority">
            <span>{t('Приоритет')}</span>
            <select
              className="cargo-select"
              aria-label={t('Приоритет размещения')}
              value={orderMode}
              disabled={editsDisabled}
              onChange={(e) => void onEditProject({ orderMode: e.currentTarget.value as OrderMode })}
            >
              <option value="auto">{t('По размерам')}</option>
              <option value="list">{t('По порядку списка')}</option>
            </select>
          </label>
        </div>
      ) : null}

      {listed.length > 0 ? (
        <Table interactive className="cargo-table">
          <thead>
            <tr>
              <th scope="col" className="cargo-col-pos">
                #
              </th>
              <th scope="col">{t('НАЗВАНИЕ / РАЗМЕРЫ')}</th>
              <th scope="col" className="cargo-col-num">
                {t('КОЛИЧЕСТВО')}
              </th>
              <th scope="col" className="cargo-col-num">
                {t('ОБЪЁМ')}
              </th>
              <th scope="col" className="cargo-col-actions">
                <span className="cargo-visually-hidden">{t('Действия')}</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {listed.map((row) => {
              const position = rows.indexOf(row) + 1
              const count = placed.get(row.id) ?? 0
              const selected = selectedRowId === row.id
              return (
                <tr key={row.id} className={selected ? 'is-selected' : undefined} aria-selected={selected} onClick={() => clickRow(row)} onDoubleClick={() => openRow(row)}>
                  <td className="cargo-col-pos">
                    <button
                      type="button"
                      className="cargo-position"
                      aria-label={t('Переместить {p0} с позиции {p1}', { p0: row.name, p1: position })}
                      title={t('Изменить позицию груза')}
                      disabled={rows.length < 2}
                      onClick={(e) => {
                        e.stopPropagation()
                        setOpen({ kind: 'cargo-order', startId: row.id })
                      }}
                    >
                      {position}
                    </button>
                  </td>
                  <td>
                    <div className="cargo-name-line">
                      <RowSymbol row={row} />
                      <button type="button" className="cargo-name" title={t('{p0} — нажмите, чтобы выбрать, дважды — чтобы изменить', { p0: row.name })}>
                        {row.name}
                      </button>
                    </div>
                    <div className="cargo-sub">
                      <span>{dimensions(row, m)}</span>
                      <span>
                        {row.weight === null
                          ? t('Вес неизвестен')
                          : m.text('{p0} кг/ед. · {p1} кг всего', { p0: m.n(row.weight, 'mass', 1), p1: m.n(row.weight * row.quantity, 'mass', 1) })}
                      </span>
                      {effectiveRotation(row) === 'horizontal' ? <MoveVertical size={13} role="img" aria-label={t('Только вертикально')} /> : null}
                      {!row.stackable ? (
                        <span className="cargo-flag" title={t('Не ставить другой груз сверху')}>
                          <Layers size={13} aria-hidden />
                        </span>
                      ) : null}
                      {row.floorOnly ? <ArrowDownToLine size={13} role="img" aria-label={t('Только пол')} /> : null}
                      <span className="cargo-kind">{t(shape_label(row))}</span>
                      {!full && row.note ? <span className="cargo-row-note">{row.note}</span> : null}
                    </div>
                  </td>
                  <td className="cargo-col-num">
                    <button
                      type="button"
                      className="cargo-quantity"
                      aria-label={t('Количество {p0}: {p1}', { p0: row.name, p1: row.quantity })}
                      onClick={(e) => {
                        e.stopPropagation()
                        openRow(row)
                      }}
                    >
                      {row.quantity}
                    </button>
                    {plan ? (
                      <div className="cargo-placed" title={t('Размещено / всего')}>
                        {count}/{row.quantity}
                      </div>
                    ) : null}
                  </td>
                  <td className="cargo-col-num">{`${m.n(unit_volume(row) * row.quantity, 'volume', 2)} ${m.u('volume')}`}</td>
                  <td className="cargo-col-actions">
                    <div className="cargo-row-actions">
                      {plan ? (
                        count >= row.quantity ? (
                          <Check size={14} className="cargo-status cargo-status--done" role="img" aria-label={t('Все единицы размещены')} />
                        ) : (
                          <span className="cargo-status cargo-status--partial" title={t('{p0}/{p1} размещено', { p0: count, p1: row.quantity })}>
                            <CircleDashed size={14} aria-hidden />
                          </span>
                        )
                      ) : null}
                      <IconButton
                        label={t('Изменить {p0}', { p0: row.name })}
                        onClick={(e) => {
                          e.stopPropagation()
                          openRow(row)
                        }}
                      >
                        <Pencil size={14} aria-hidden />
                      </IconButton>
                      <IconButton
                        label={t('Действия {p0}', { p0: row.name })}
                        onClick={(e) => {
                          e.stopPropagation()
                          setOpen({ kind: 'cargo-actions', rowId: row.id })
                        }}
                      >
                        <MoreHorizontal size={14} aria-hidden />
                      </IconButton>
                    </div>
                  </td>
                </tr>
              )
            })}
          </tbody>
        </Table>
      ) : rows.length > 0 ? (
        <div className="cargo-empty">
          <h3>{t('Ничего не найдено')}</h3>
          <p>{t('Попробуйте другой запрос или фильтр.')}</p>
          <Button
            onClick={() => {
              props.onSearch('')
              props.onShapeFilter('all')
            }}
          >
            {t('Сбросить фильтры')}
          </Button>
        </div>
      ) : (
        <div className="cargo-empty">
          <h3>{t('С чего начнём загрузку?')}</h3>
          <p>{t('Добавьте первый груз или импортируйте список из таблицы.')}</p>
          <Button variant="primary" disabled={editsDisabled} onClick={addRow}>
            {t('Добавить первый груз')}
          </Button>
        </div>
      )}

      <footer className="cargo-footer">
        <span>{t('{p0} из {p1} позиций', { p0: listed.length, p1: rows.length })}</span>
        <span>
          {t('{p0} мест', { p0: totals.units })} · {`${m.n(totals.volume, 'volume', 2)} ${m.u('volume')}`}
        </span>
      </footer>

      {open?.kind === 'cargo-form' ? (
        <CargoForm key={open.row.id} initial={open.row} isNew={open.isNew} presentation={experience} disabled={editsDisabled} onSave={saveRow} onClose={close} />
      ) : null}
      {open?.kind === 'cargo-order' ? (
        <OrderDialog rows={rows} startId={open.startId} lastStorageError={props.lastStorageError} disabled={editsDisabled} onSave={saveOrder} onClose={close} />
      ) : null}
      {open?.kind === 'cargo-import' ? (
        <ImportDialog
          project={project}
          disabled={editsDisabled}
          onImport={importRows}
          onClose={close}
          onOpenDocumentImport={props.onOpenDocumentImport}
          onDownloadTemplate={props.onDownload}
        />
      ) : null}
      {open?.kind === 'cargo-actions' && openActions ? (
        <Dialog title={t('Позиция {p0} · {p1}', { p0: actionsIndex + 1, p1: openActions.name })} onClose={close} className="cargo-dialog cargo-actions-dialog">
          <div className="cargo-menu">
            <button type="button" className="cargo-menu-item" onClick={() => copyRow(openActions)}>
              {t('Создать копию позиции')}
            </button>
            <button type="button" className="cargo-menu-item" disabled={editsDisabled} onClick={() => void saveTemplate(openActions)}>
              {t('Сохранить в шаблоны')}
            </button>
            <button type="button" className="cargo-menu-item" disabled={editsDisabled || actionsIndex === 0} onClick={() => void moveRow(openActions, -1)}>
              {t('Переместить вверх')}
            </button>
            <button type="button" className="cargo-menu-item" disabled={editsDisabled || actionsIndex === rows.length - 1} onClick={() => void moveRow(openActions, 1)}>
              {t('Переместить вниз')}
            </button>
            <button type="button" className="cargo-menu-item" disabled={rows.length < 2} onClick={() => setOpen({ kind: 'cargo-order', startId: openActions.id })}>
              {t('Переместить на позицию…')}
            </button>
            <button type="button" className="cargo-menu-item cargo-menu-item--danger" onClick={() => setOpen({ kind: 'cargo-delete', rowId: openActions.id })}>
              {t('Удалить позицию')}
            </button>
          </div>
        </Dialog>
      ) : null}
      {open?.kind === 'cargo-delete' && openActions ? (
        <Dialog
          className="cargo-dialog"
          title={t('Удалить груз?')}
          onClose={close}
          footer={
            <>
              <Button onClick={close}>
                {t('Оставить')}
              </Button>
              <Button variant="danger" disabled={editsDisabled} onClick={() => void deleteRow(openActions)}>
                {t('Удалить')}
              </Button>
            </>
          }
        >
          <p>
            «{openActions.name}» — {openActions.quantity} {t('мест. Изменение можно отменить кнопкой ↶ или Ctrl+Z.')}
          </p>
        </Dialog>
      ) : null}
      {open?.kind === 'cargo-templates' ? (
        <Dialog className="cargo-dialog" title={t('Добавить груз из шаблона')} wide onClose={close}>
          {catalog.length === 0 ? (
            <p className="cargo-hint">
              {t('Шаблонов пока нет. Откройте действия нужной позиции (⋯) и выберите «Сохранить в шаблоны» или сохраните весь список в каталог.')}
            </p>
          ) : (
            <>
              <div className="cargo-template-list">
                {catalog.map((row, i) => (
                  <button key={row.id} type="button" className="cargo-template" onClick={() => setOpen({ kind: 'cargo-form', row: copy_row(row), isNew: true })}>
                    <RowSymbol row={row} />
                    <strong>
                      {i + 1}. {row.name}
                    </strong>
                    <span>{t(shape_label(row))}</span>
                    <span>{dimensions(row, m)}</span>
                    <span>{row.weight === null ? t('вес неизвестен') : m.text('{p0} кг/место', { p0: m.n(row.weight, 'mass', 1) })}</span>
                  </button>
                ))}
              </div>
              <p className="cargo-hint">{t('Количество и параметры можно изменить перед добавлением')}</p>
            </>
          )}
        </Dialog>
      ) : null}
    </section>
  )
}
