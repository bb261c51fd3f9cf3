// The cargo list's table: one line per listed row in project order, with its position, symbol, name,
// dimensions, weight, rules and kind, its quantity and placed units, its volume, and its actions.
import { ArrowDownToLine, Check, CircleDashed, Layers, MoreHorizontal, MoveVertical, Pencil } from 'lucide-react'
import type { MouseEvent } from 'react'
import type { CargoRow } from '../../engine/core/model'
import { effectiveRotation } from '../../engine/core/readings'
import { shape_label, unit_volume } from '../../engine/core/records'
import { t } from '../../engine/i18n'
import type { CargoDialog } from '../../session/store/view'
import { IconButton } from '../kit/IconButton'
import { useMeasurements } from '../kit/measurements'
import { Table } from '../kit/Table'
import { row_dimensions } from './rowDimensions'
import { RowSymbol } from './RowSymbol'

export interface CargoTableProps {
  /** Every row of the project: positions count in it. */
  readonly rows: readonly CargoRow[]
  readonly listed: readonly CargoRow[]
  /** Placed units by row, with a current plan; null without one. */
  readonly placed: ReadonlyMap<string, number> | null
  readonly selectedRowId?: string | null | undefined
  readonly full: boolean
  readonly onClickRow: (row: CargoRow) => void
  readonly onOpenRow: (row: CargoRow) => void
  readonly onDialog: (dialog: CargoDialog) => void
}

export function CargoTable({ rows, listed, placed, selectedRowId, full, onClickRow, onOpenRow, onDialog }: CargoTableProps) {
  return (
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
        {listed.map((row) => (
          <CargoLine
            key={row.id}
            row={row}
            position={rows.indexOf(row) + 1}
            movable={rows.length >= 2}
            placed={placed === null ? null : (placed.get(row.id) ?? 0)}
            selected={selectedRowId === row.id}
            full={full}
            onClick={() => onClickRow(row)}
            onOpen={() => onOpenRow(row)}
            onDialog={onDialog}
          />
        ))}
      </tbody>
    </Table>
  )
}

interface CargoLineProps {
  readonly row: CargoRow
  readonly position: number
  readonly movable: boolean
  readonly placed: number | null
  readonly selected: boolean
  readonly full: boolean
  readonly onClick: () => void
  readonly onOpen: () => void
  readonly onDialog: (dialog: CargoDialog) => void
}

function CargoLine({ row, position, movable, placed, selected, full, onClick, onOpen, onDialog }: CargoLineProps) {
  const m = useMeasurements()
  // The line's own buttons act alone: the click does not also select the line under them.
  const only = (action: () => void) => (e: MouseEvent) => {
    e.stopPropagation()
    action()
  }
  return (
    <tr className={selected ? 'is-selected' : undefined} aria-selected={selected} onClick={onClick} onDoubleClick={onOpen}>
      <td className="cargo-col-pos">
        <button
          type="button"
          className="cargo-position"
          aria-label={t('Переместить {p0} с позиции {p1}', { p0: row.name, p1: position })}
          title={t('Изменить позицию груза')}
          disabled={!movable}
          onClick={only(() => onDialog({ kind: 'cargo-order', startId: row.id }))}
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
          <span>{row_dimensions(row, m)}</span>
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
        <button type="button" className="cargo-quantity" aria-label={t('Количество {p0}: {p1}', { p0: row.name, p1: row.quantity })} onClick={only(onOpen)}>
          {row.quantity}
        </button>
        {placed !== null ? (
          <div className="cargo-placed" title={t('Размещено / всего')}>
            {placed}/{row.quantity}
          </div>
        ) : null}
      </td>
      <td className="cargo-col-num">{`${m.n(unit_volume(row) * row.quantity, 'volume', 2)} ${m.u('volume')}`}</td>
      <td className="cargo-col-actions">
        <div className="cargo-row-actions">
          {placed === null ? null : placed >= row.quantity ? (
            <Check size={14} className="cargo-status cargo-status--done" role="img" aria-label={t('Все единицы размещены')} />
          ) : (
            <span className="cargo-status cargo-status--partial" title={t('{p0}/{p1} размещено', { p0: placed, p1: row.quantity })}>
              <CircleDashed size={14} aria-hidden />
            </span>
          )}
          <IconButton label={t('Изменить {p0}', { p0: row.name })} onClick={only(onOpen)}>
            <Pencil size={14} aria-hidden />
          </IconButton>
          <IconButton label={t('Действия {p0}', { p0: row.name })} onClick={only(() => onDialog({ kind: 'cargo-actions', rowId: row.id }))}>
            <MoreHorizontal size={14} aria-hidden />
          </IconButton>
        </div>
      </td>
    </tr>
  )
}
