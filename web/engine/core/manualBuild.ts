// The empty plan a manual build starts from: every unit waits to be placed by hand.

import { msg } from '../i18n/messages'
import { plan_fingerprint } from './fingerprint'
import { PlannerError } from './messages'
import type { Plan, Project, UnplacedUnit } from './model'
import { plansFloorFirst } from './readings'
import { validate_project } from './validate'

export const NOT_PLACED_MANUALLY = msg('Ещё не размещён вручную')
export const UNPIN_BEFORE_MANUAL_BUILD = msg('Перед сборкой с нуля снимите закрепление груза')

/** Throws PlannerError with the project check's messages, or when units are pinned. */
export function start_manual_build(project: Project): Plan {
  const messages = validate_project(project)
  if (messages.length > 0) throw new PlannerError(messages.join('\n'))
  if ((project.fixedPlacements?.length ?? 0) > 0) throw new PlannerError(UNPIN_BEFORE_MANUAL_BUILD)
  const unplaced: UnplacedUnit[] = []
  for (const row of project.cargo) {
    for (let instance = 1; instance <= row.quantity; instance++) unplaced.push({ cargoId: row.id, instance, reason: NOT_PLACED_MANUALLY })
  }
  return { placements: [], unplaced, fingerprint: plan_fingerprint(project), duration: 0, floorFirst: plansFloorFirst(project) }
}
