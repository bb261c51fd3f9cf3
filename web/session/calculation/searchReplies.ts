// The final replies of the two searches, read before they are shown. Their plans are checked again by the
// change pipeline when a candidate is accepted; here only the shape the review and the acceptance rely on.

import { z } from '../../engine/core/zodSetup'
import type { AxleOptimization } from '../../engine/solvers/axleBalance'
import type { OptimizationReply } from '../../engine/solvers/optimizer'
import { PlanSchema } from '../workers/packingProtocol'

const CandidateShape = z.looseObject({ id: z.string(), title: z.string(), plan: PlanSchema })

const OptimizationShape = z.looseObject({
  fingerprint: z.string(),
  candidates: z.array(CandidateShape.extend({ quality: z.looseObject({}) })).max(3),
  attempts: z.number(),
  duration: z.number(),
  baseline: z.looseObject({}),
})

const AxleOptimizationShape = z.looseObject({
  fingerprint: z.string(),
  baseline: z.array(z.unknown()),
  candidates: z.array(CandidateShape.extend({ axles: z.array(z.unknown()) })).max(1),
  attempts: z.number(),
  duration: z.number(),
  reason: z.string().nullable(),
})

/** The optimisation reply, or null when it is not one. */
export function read_optimization(value: unknown): OptimizationReply | null {
  const parsed = OptimizationShape.safeParse(value)
  return parsed.success ? (parsed.data as unknown as OptimizationReply) : null
}

/** The axle-balancing reply, or null when it is not one. */
export function read_axle_optimization(value: unknown): AxleOptimization | null {
  const parsed = AxleOptimizationShape.safeParse(value)
  return parsed.success ? (parsed.data as unknown as AxleOptimization) : null
}
