// What the page shows of a room's change (the loading step, the container, the selected unit, the 3D
// editor): the store decides it, and the rooms ask for it through this port.
import type { UndoEntry } from './undoStack'

export interface ViewEffects {
  stop_playback(): void
  show_all_steps(): void
  /** Selects a placed unit, or nothing. */
  select_unit(unitId: string | null): void
  selected_unit(): string | null
  /** Index of the container the plan view shows. */
  shown_container(): number
  show_container(index: number): void
  /** Opens the 3D editor (in "add" mode when `build`) in the 3D view, every step shown and `unitId` selected. */
  show_editor(build: boolean, unitId: string | null): void
  /** After a restore: one undo step back to `before`, and the layout shown from its first container and every step, nothing selected. */
  after_restore(before: UndoEntry): void
}
