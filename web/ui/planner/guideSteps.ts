// The simple experience's guide: which of its four steps the user has reached and how each step shows.
import type { ProjectFigures } from './projectFigures'
import { GUIDE } from './texts'

export type GuideStep = 'cargo' | 'equipment' | 'calculate' | 'result'
const GUIDE_ORDER: readonly GuideStep[] = ['cargo', 'equipment', 'calculate', 'result']

/** The first step the user still has to take. */
export function guide_step(figures: ProjectFigures, current: boolean, transportOpened: boolean): GuideStep {
  if (figures.units <= 0 || figures.messages.length > 0) return 'cargo'
  if (!current && !transportOpened) return 'equipment'
  if (!current) return 'calculate'
  return 'result'
}

export interface GuideItem {
  step: GuideStep
  /** 1-based, shown when the step is not done. */
  number: number
  label: string
  done: boolean
  current: boolean
  /** "Calculating…", "Done", "Now" or nothing, as a source text. */
  state: string | null
}

export function guide_items(step: GuideStep, calculating: boolean): GuideItem[] {
  const at = GUIDE_ORDER.indexOf(step)
  return GUIDE_ORDER.map((s, i) => {
    const done = i < at && !(s === 'calculate' && calculating)
    const current = i === at
    const state = s === 'calculate' && calculating ? GUIDE.busy : done ? GUIDE.done : current ? GUIDE.now : null
    return { step: s, number: i + 1, label: GUIDE[s], done, current, state }
  })
}

/** The guide's calculate step runs a calculation only once the cargo step is done and nothing runs. */
export function guide_calculate_disabled(step: GuideStep, busy: boolean): boolean {
  return busy || step === 'cargo'
}
