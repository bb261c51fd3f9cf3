// The units the current plan leaves out, one button per row that opens its cargo form, each with the stored
// reason and, where the plan shows it, why nothing more fits; then, for units the packer could not place,
// the way to other transport, offered whatever the cause, since other transport may take what this one did
// not. Units of a hand build that wait to be placed are no reason to look for other transport.
import { Button } from '../kit/Button'
import type { Formats } from '../kit/measurements'
import { CHECKS } from './texts'
import type { UnplacedGroup } from './view'

export interface UnplacedListProps {
  f: Formats
  groups: readonly UnplacedGroup[]
  onOpenCargo: (rowId: string) => void
  /** Opens "Find transport"; the button is off while `findDisabled`. */
  onFindTransport: () => void
  findDisabled: boolean
}

export function UnplacedList({ f, groups, onOpenCargo, onFindTransport, findDisabled }: UnplacedListProps) {
  const count = groups.reduce((n, g) => n + g.count, 0)
  if (count === 0) return null
  const left = groups.filter((g) => g.packerLeft)
  return (
    <section className="checks-panel" aria-label={`${f.tr(CHECKS.notPlaced)} ${count}`}>
      <h3 className="checks-panel__title">
        {f.tr(CHECKS.notPlaced)} {count}
      </h3>
      {groups.map((g) => (
        <button key={g.rowId} type="button" className="checks-unplaced" onClick={() => onOpenCargo(g.rowId)}>
          <span className="checks-unplaced__name">{g.name}</span>
          <span className="checks-unplaced__reason">
            {g.reason}
            {g.cause && <span className="checks-unplaced__cause">{g.cause}</span>}
          </span>
          <span className="checks-unplaced__count">
            {f.tr(CHECKS.pieces, { p0: g.count })}
          </span>
        </button>
      ))}
      {left.length > 0 && (
        <div className="checks-unplaced__transport">
          {/* That the transport cannot take the cargo is said only when a shown cause proves it. */}
          <p className="checks-note">{f.tr(left.some((g) => g.cause) ? CHECKS.otherTransport : CHECKS.notInPlan)}</p>
          <Button size="sm" onClick={onFindTransport} disabled={findDisabled}>
            {f.tr(CHECKS.findTransport)}
          </Button>
        </div>
      )}
    </section>
  )
}
