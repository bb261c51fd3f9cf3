// The planner experience and the automatic calculation: the experience follows the controller's start-up
// state and the preference (mirrored to local storage), and a full-mode workspace whose active project has
// cargo and no plan is calculated once the controller is ready.
import { open_dialog_of } from './dialogs'
import { EXPERIENCE_STORAGE_KEY, resolve_experience } from './experience'
import { activeOf } from '../shared/activeProject'
import type { PlannerDeps } from './plannerState'
import type { StoreCore } from './storeCore'

export const AUTO_CALCULATION_DELAY_MS = 350

export function readMirror(storage: PlannerDeps['storage']): unknown {
  try {
    return storage?.getItem(EXPERIENCE_STORAGE_KEY) ?? null
  } catch {
    return null
  }
}

export function createExperience(core: StoreCore) {
  const { deps, state, update, mirror, controller } = core
  const { timers } = deps

  function refreshExperience(): void {
    const s = state()
    const decision = resolve_experience(s.recovery.bootstrap, s.preferences.plannerExperience, readMirror(deps.storage))
    const old = s.experience
    if (old.experience !== decision.experience || old.firstRun !== decision.firstRun || old.settled !== decision.settled) update({ experience: decision })
    if (s.recovery.bootstrap === 'existing' && readMirror(deps.storage) !== decision.experience) {
      try {
        deps.storage?.setItem(EXPERIENCE_STORAGE_KEY, decision.experience)
      } catch {
        // A mirror that cannot be written only costs the first frame's guess.
      }
    }
  }

  let wasReady: boolean | null = null
  let lastBootstrap = controller.getState().bootstrap
  let autoTimer: unknown = null

  function onControllerChange(): void {
    const recovery = controller.getState()
    update({ recovery })
    if (recovery.bootstrap !== lastBootstrap) {
      lastBootstrap = recovery.bootstrap
      if (recovery.bootstrap === 'absent' && state().preferences.plannerExperience === undefined) {
        update({ preferences: { ...state().preferences, plannerExperience: 'simple' } })
      }
      refreshExperience()
    }
    const ready = controller.ready()
    if (ready === wasReady) return
    if (autoTimer !== null) timers.clearTimeout(autoTimer)
    autoTimer = null
    if (wasReady !== null) core.calculation().stop_runs()
    wasReady = ready
    if (ready) scheduleAutoCalculation()
  }

  function scheduleAutoCalculation(): void {
    const s = state()
    const epoch = s.workspaceEpoch
    let decision = s.autoCalcDecision
    if (decision?.epoch !== epoch) {
      decision = { epoch, full: s.experience.experience === 'full' }
      update({ autoCalcDecision: decision })
    }
    const project = activeOf(mirror())
    if (!decision.full || project.cargo.length === 0 || mirror().plans[project.id] !== undefined) return
    autoTimer = timers.setTimeout(() => {
      autoTimer = null
      const now = state()
      const current = activeOf(mirror())
      const unchanged =
        now.workspaceEpoch === epoch && now.experience.experience === 'full' && current === project && mirror().plans[current.id] === undefined && open_dialog_of(now.view, 'fleet') === null
      if (unchanged) void core.calculation().calculate_plan(current)
    }, AUTO_CALCULATION_DELAY_MS)
  }

  return { refreshExperience, onControllerChange }
}
