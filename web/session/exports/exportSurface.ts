// Whether the planner page shows an export surface now: the full layout's export menu and the simple
// layout's result exports are part of the active project's page, so one is shown exactly while that page
// is: the planner is the chosen page, the workspace is open and its experience settled, and the first
// run's start screen is gone.

/** The state an export surface's presence follows. */
export interface SurfaceState {
  preferences: { page?: string }
  recovery: { loaded: boolean }
  experience: { settled: boolean; firstRun: boolean }
}

export function export_surface_shown(state: SurfaceState): boolean {
  return (state.preferences.page ?? 'planner') === 'planner' && state.recovery.loaded && state.experience.settled && !state.experience.firstRun
}
