// The fleet worker's one message handler, apart from the worker global so that tests can drive it: progress
// before every solver run, then exactly one reply. A started solver run is never cut short; the page stops
// a search by terminating the worker.

import type { Project } from '../../engine/core/model'
import { select_fleet, type FleetSearchHooks } from '../../engine/solvers/fleetSearch'
import { FLEET_SEARCH_FAILED } from '../../engine/solvers/fleetTexts'
import { parse_fleet_request, type FleetReply } from './fleetProtocol'

/** Handles one posted message; `post` receives every progress message and the one final reply. */
export function handle_fleet_message(data: unknown, post: (reply: FleetReply) => void, hooks: Omit<FleetSearchHooks, 'progress'> = {}): void {
  let reply: FleetReply
  try {
    const request = parse_fleet_request(data)
    reply = { result: select_fleet(request.project as Project, request.options, { ...hooks, progress: (progress) => post({ progress }) }) }
  } catch (error) {
    reply = { error: error instanceof Error && error.message !== '' && error.name !== 'ZodError' ? error.message : FLEET_SEARCH_FAILED }
  }
  post(reply)
}
