// One plan in every engine: the fixture project is solved, optimised and balanced through the packing
// worker's handler, and the replies must equal, byte for byte, the committed text that the real program's
// web view (JavaScriptCore) must also produce (tests/e2e/suites/cross_engine.test.mjs).
import { readFileSync } from 'node:fs'
import { expect, it } from 'vitest'
import { PACKING_OPERATIONS } from './packingOperations'
import type { PackingReply } from './packingProtocol'
import { handle_packing_message } from './packingService'

const FIXTURE = new URL('../../tests/fixtures/cross_engine/', import.meta.url)

function finalReply(request: unknown): PackingReply {
  let last: PackingReply | undefined
  handle_packing_message(request, (reply) => (last = reply), PACKING_OPERATIONS)
  return last!
}

/** The replies without their timings, the only part that may differ between runs. */
function plansText(replies: unknown): string {
  return JSON.stringify(replies, (key, value: unknown) => (key === 'duration' ? undefined : value), 2) + '\n'
}

it('solves, optimises and balances the fixture to the committed plans', async () => {
  const project: unknown = JSON.parse(readFileSync(new URL('project.json', FIXTURE), 'utf8'))
  const calculated = finalReply(project)
  if (!('result' in calculated)) throw new Error(JSON.stringify(calculated))
  const current = calculated.result
  const optimized = finalReply({ operation: 'optimize', project, current })
  const balanced = finalReply({ operation: 'optimize-axles', project, current })
  const replies = { calculated, optimized, balanced }

  // The fixture must reach every sort the collation decides.
  expect(current.unplaced).toEqual([])
  expect((optimized as { optimization: { candidates: unknown[] } }).optimization.candidates.length).toBeGreaterThan(0)
  expect((balanced as { axleOptimization: { candidates: unknown[] } }).axleOptimization.candidates.length).toBeGreaterThan(0)
  await expect(plansText(replies)).toMatchFileSnapshot('../../tests/fixtures/cross_engine/plans.json')
})
