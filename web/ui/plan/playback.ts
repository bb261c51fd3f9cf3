// Loading playback: which step is shown and how a tick, a step button or the slider moves it.

import { PLANNING_LIMITS } from '../../engine/core/limits'

export const PLAYBACK_TICK_MS = 650
/** A large container replays in about this many ticks. */
export const PLAYBACK_TICKS = 50

export type { ShownStep } from '../../session/store/view'
import type { ShownStep } from '../../session/store/view'

export function playback_group_size(unitCount: number): number {
  return unitCount > PLANNING_LIMITS.maxGeneralSolverUnits ? Math.ceil(unitCount / PLAYBACK_TICKS) : 1
}

/** The step shown, as a number within 0 and the unit count. */
export function step_number(step: ShownStep, unitCount: number): number {
  return step === 'all' ? unitCount : Math.max(0, Math.min(unitCount, step))
}

/** Where playback starts: from "all" or from the end it replays from 0. */
export function playback_start(step: ShownStep, unitCount: number): number {
  const n = step_number(step, unitCount)
  return step === 'all' || n >= unitCount ? 0 : n
}

/** One tick: the next step and whether playback goes on. */
export function playback_tick(step: number, unitCount: number): { step: number; playing: boolean } {
  const next = Math.min(unitCount, step + playback_group_size(unitCount))
  return { step: next, playing: next < unitCount }
}

export function step_by(step: ShownStep, delta: number, unitCount: number): number {
  return Math.max(0, Math.min(unitCount, step_number(step, unitCount) + delta))
}

export function drawn_placements<P extends { step: number }>(placements: readonly P[], step: ShownStep): P[] {
  return step === 'all' ? [...placements] : placements.filter((p) => p.step <= step)
}
