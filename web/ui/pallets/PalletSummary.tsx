// One pallet row at a glance: size, mass, centre of gravity, the drawing and the boxes in assembly order.
// Both pallet dialogs show it.
import type { CargoRow } from '../../engine/core/model'
import { useMeasurements } from '../kit/measurements'
import { PalletBalanceSummary } from './PalletBalanceSummary'
import { PalletPreview } from './PalletPreview'
import { contents_lines, mass_line } from './palletPlannerModel'
import { DIMENSIONS } from './palletTexts'

/** `sizes` adds each box's placed size to its line, as the planner's preview lists them. */
export function PalletSummary({ row, sizes = false }: { row: CargoRow; sizes?: boolean }) {
  const m = useMeasurements()
  const record = row.pallet!
  const mass = mass_line(record)
  return (
    <div className="pallet-summary">
      <p className="pallet-summary__figures">
        <span>{m.text(DIMENSIONS, { p0: m.n(row.length), p1: m.n(row.width), p2: m.n(row.height) })}</span>
        <span>{m.text(mass.text, { p0: m.n(mass.value, 'mass') })}</span>
      </p>
      <PalletPreview record={record} />
      <PalletBalanceSummary record={record} />
      <ol className="pallet-summary__contents">
        {contents_lines(record).map((line) => (
          <li key={line.step}>
            {line.step}. {line.name} · #{line.instance}
            {sizes ? ` · ${m.n(line.size[0])} × ${m.n(line.size[1])} × ${m.n(line.size[2])}` : null}
          </li>
        ))}
      </ol>
    </div>
  )
}
