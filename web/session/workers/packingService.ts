// The packing worker's one message handler, apart from the worker global so that tests can drive it: it
// runs the requested operation synchronously, posts progress from within it, and ends every request with
// exactly one final reply, turning anything the operation throws into an `error` reply.

import * as M from '../../engine/core/messages'
import type { Plan } from '../../engine/core/model'
import { reverse_lookup, translate } from '../../engine/i18n'
import { CALCULATION_ERROR, GENERAL_SOLVER_LIMIT } from '../../engine/solvers/messages'
import { parse_packing_request, type PackingReply } from './packingProtocol'

export type Progress = (attempts: number) => void

/** A search operation: its result and the reply member that carries it. */
export interface SearchOperation {
  reply: 'optimization' | 'axleOptimization'
  run(project: unknown, current: unknown, progress: Progress): unknown
}

/** What the worker can do; searches are added by the features that own them. */
export interface PackingOperations {
  calculate(project: unknown): Plan
  optimize?: SearchOperation
  'optimize-axles'?: SearchOperation
}

/**
 * Source texts that the worker hands over in English, as raised, with their values filled in; every other
 * text stays in the source language. The page's translation lookup reads both forms.
 */
export const TRANSLATED_WHEN_RAISED: ReadonlySet<string> = new Set([
  GENERAL_SOLVER_LIMIT,
  M.LARGE_LAYOUT_SUPPORT_ORDER,
  M.TOO_MANY_ROWS,
  M.TOO_MANY_SOURCE_UNITS,
  M.TOO_MANY_UNITS,
  M.ROW_QUANTITY_RANGE,
])

/** The reply text of a failure: each line that is raised translated is given in English. */
export function worker_error_text(message: string): string {
  return message
    .split('\n')
    .map((line) => {
      const { key, parameters } = reverse_lookup(line)
      return TRANSLATED_WHEN_RAISED.has(key) ? translate('en', key, parameters) : line
    })
    .join('\n')
}

function errorReply(error: unknown): PackingReply {
  if (error instanceof Error) return { error: worker_error_text(error.message) }
  return { error: CALCULATION_ERROR }
}

/** Handles one posted message; `post` receives every reply in order, the final one last. */
export function handle_packing_message(data: unknown, post: (reply: PackingReply) => void, operations: PackingOperations): void {
  let reply: PackingReply
  try {
    const request = parse_packing_request(data)
    if (request.kind === 'calculation') {
      reply = { result: operations.calculate(request.project) }
    } else {
      const search = operations[request.kind]
      if (!search) throw CALCULATION_ERROR
      reply = { [search.reply]: search.run(request.project, request.current, (attempts) => post({ progress: attempts })) } as PackingReply
    }
  } catch (error) {
    reply = errorReply(error)
  }
  post(reply)
}
