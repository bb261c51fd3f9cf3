// The securing room: the securing cases and the external unit codes of the active project.
import type { ChangeHost } from '../shared/changeHost'
import { create_securing } from './securingEdits'

/** What the securing edits read and ask of the store. */
export interface SecuringCore {
  deps: { now(): number }
  change: ChangeHost
}

export const securingRoom = {
  key: 'securing' as const,
  create: ({ deps, change }: SecuringCore) => create_securing({ ...change, now: () => deps.now() }),
}
