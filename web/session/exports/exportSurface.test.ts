import { describe, expect, it } from 'vitest'
import type { Preferences } from '../../engine/core'
import { project, row } from '../../tests/planner/fixtures'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import type { PlannerStore } from '../store/store'
import { export_surface_shown } from './exportSurface'

const job = project([row('a', { name: 'Box' })])
const choose = (patch: Partial<Preferences>) => (store: PlannerStore) => store.set_preferences(patch)

describe('an export surface of the planner page', () => {
  it('is shown exactly while the planner page shows the active project', async () => {
    const store = testStore(new FakeRecoveryStore())
    const steps: { step: string; run: (store: PlannerStore) => unknown; shown: boolean }[] = [
      { step: 'the workspace is opening', run: () => {}, shown: false },
      { step: 'the first run’s start screen', run: (s) => s.start(), shown: false },
      { step: 'the first run in the full experience, which skips the start screen', run: choose({ plannerExperience: 'full' }), shown: true },
      { step: 'back to the start screen', run: choose({ plannerExperience: 'simple' }), shown: false },
      { step: 'the first project made', run: (s) => s.start_first_project(job), shown: true },
      { step: 'the project list', run: choose({ page: 'projects' }), shown: false },
      { step: 'the catalogue', run: choose({ page: 'catalog' }), shown: false },
      { step: 'the help page', run: choose({ page: 'help' }), shown: false },
      { step: 'the planner again', run: choose({ page: 'planner' }), shown: true },
      { step: 'the full experience', run: choose({ plannerExperience: 'full' }), shown: true },
    ]
    const seen = []
    for (const { step, run } of steps) {
      await run(store)
      seen.push({ step, shown: export_surface_shown(store.getState()) })
    }
    expect(seen).toEqual(steps.map(({ step, shown }) => ({ step, shown })))
  })
})
