// The editor room: pins, the manual build, the 3D editor and the position dialog's edits.
import type { ChangeHost } from '../shared/changeHost'
import type { ViewEffects } from '../shared/viewEffects'
import { create_editor } from './editorEdits'

/** What the editor reads and asks of the store. */
export interface EditorCore {
  deps: { now(): number }
  change: ChangeHost
  effects: ViewEffects
  room(key: 'calculation'): { readonly state: { optimising: boolean }; stop_runs(): void; clear_results(): void }
}

export const editorRoom = {
  key: 'editor' as const,
  create: ({ deps, change, effects, room }: EditorCore) => {
    const calculations = room('calculation')
    return create_editor({
      ...change,
      ...effects,
      stop_runs: () => calculations.stop_runs(),
      clear_results: () => calculations.clear_results(),
      optimising: () => calculations.state.optimising,
      now: () => deps.now(),
    })
  },
}
