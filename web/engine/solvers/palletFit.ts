// Which box rows are worth putting on a pallet of a given spec: the pallet planner ticks these at first and
// leaves the user to tick any other offered row.

import { orientations_of, type Orientation } from '../core/geometry'
import { TOLERANCE } from '../core/limits'
import type { CargoRow, Equipment, PalletSpec } from '../core/model'
import { fitsOpening } from './packVariant'
import { pallet_deck_body } from './palletBuild'

/** One box of the orientation takes the whole deck: its footprint is the deck's and no second one goes on top. */
function takesWholeDeck(o: Orientation, body: Equipment, stackable: boolean): boolean {
  const coversDeck = o.length >= body.length - TOLERANCE && o.width >= body.width - TOLERANCE
  return coversDeck && !(stackable && 2 * o.height <= body.height + TOLERANCE)
}

/**
 * A box row is worth palletizing when a deck can carry one of its boxes (within the payload, fitting the
 * deck's body in some orientation the row allows) and that box is no pallet load already. A box heavier
 * than the payload or larger than the body (a machine, long pipes) fits no deck; a box with the deck's
 * footprint that takes nothing on top (a ready pallet, a pallet box) would only be made taller and heavier.
 * Unknown weights pass, as the pallet checks only known mass.
 */
export function worth_palletizing(row: CargoRow, spec: PalletSpec): boolean {
  const body = pallet_deck_body(spec)
  if (row.weight !== null && row.weight > body.payload + TOLERANCE) return false
  return orientations_of(row).some((o) => fitsOpening(o, body) && !takesWholeDeck(o, body, row.stackable))
}
