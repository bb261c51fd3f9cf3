// The cargo tab: the active project's rows with search, filter and row actions; its dialogs open from here
// and the dialog host draws them.
import type { CargoRow, Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import type { CargoDialog } from '../../session/store/view'
import { Button } from '../kit/Button'
import { UnitSystemProvider, useMeasurements } from '../kit/measurements'
import { listed_rows, placed_counts, row_totals, type ShapeFilter } from './cargoRules'
import { CargoTable } from './CargoTable'
import { CargoTools } from './CargoTools'
import './cargo.css'

export interface CargoTabProps {
  readonly project: Project
  readonly catalog: readonly CargoRow[]
  /** The project's current plan, or null when there is none or it is stale. */
  readonly plan?: Plan | null
  readonly experience: 'simple' | 'full'
  readonly editsDisabled?: boolean
  readonly selectedRowId?: string | null
  /** Selects a row (null: none); the selected unit is cleared with it. */
  readonly onSelectRow: (id: string | null) => void
  /** With a current plan: show the container of the row's first placed unit, every loading step, playback stopped. */
  readonly onShowRowInPlan?: (rowId: string) => void
  /** The list's order: automatic or as listed. */
  readonly onOrderMode: (orderMode: NonNullable<Project['orderMode']>) => void
  /** Opens the cargo form on a new row. */
  readonly onAddRow: () => void
  /** Opens a row: a pallet row its details, any other row the cargo form. */
  readonly onOpenRow: (row: CargoRow) => void
  /** The list's search text (full experience) and shape filter. */
  readonly search: string
  readonly shapeFilter: ShapeFilter
  readonly onSearch: (text: string) => void
  readonly onShapeFilter: (filter: ShapeFilter) => void
  /** Opens a cargo dialog, or closes the open one with null. */
  readonly onDialog: (dialog: CargoDialog | null) => void
}

export function CargoTab(props: CargoTabProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <CargoTabBody {...props} />
    </UnitSystemProvider>
  )
}

function CargoTabBody(props: CargoTabProps) {
  const { project, catalog, plan, experience, editsDisabled = false, selectedRowId, search, shapeFilter, onDialog, onAddRow: addRow, onOpenRow: openRow } = props
  const m = useMeasurements()
  const full = experience === 'full'
  const rows = project.cargo
  const listed = listed_rows(rows, full ? search : '', full ? shapeFilter : 'all')
  const totals = row_totals(rows)

  const clickRow = (row: CargoRow) => {
    props.onSelectRow(selectedRowId === row.id ? null : row.id)
    if (plan) props.onShowRowInPlan?.(row.id)
  }


  return (
    <section className="cargo-tab" aria-label={t('Грузы')}>
      <CargoTools
        full={full}
        editsDisabled={editsDisabled}
        search={search}
        shapeFilter={shapeFilter}
        onSearch={props.onSearch}
        onShapeFilter={props.onShapeFilter}
        templateCount={catalog.length}
        rowCount={rows.length}
        selectedRowId={selectedRowId}
        orderMode={project.orderMode ?? 'auto'}
        onOrderMode={props.onOrderMode}
        onAdd={addRow}
        onDialog={onDialog}
      />

      {listed.length > 0 ? (
        <CargoTable rows={rows} listed={listed} placed={plan ? placed_counts(plan) : null} selectedRowId={selectedRowId} full={full} onClickRow={clickRow} onOpenRow={openRow} onDialog={onDialog} />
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
    </section>
  )
}
