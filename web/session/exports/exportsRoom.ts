// The exports' room: the reports, the project and cargo files and the document languages of the active project.
import type { Project } from '../../engine/core/model'
import type { LanguageCode } from '../../engine/i18n'
import type { BlobExporter } from '../files/exportOutcome'
import type { ChangeHost } from '../shared/changeHost'
import type { UsageTracker } from '../usage/usageTracker'
import { export_surface_shown, type SurfaceState } from './exportSurface'
import { createExports, IDLE_EXPORTS, type ExportsStore, type ReportPort } from './exportsSlice'

/** What the exports read and ask of the store. */
export interface ExportsCore {
  deps: { now(): number; reports?: ReportPort | null }
  state(): SurfaceState & { preferences: { language: LanguageCode }; runs: { busy: boolean } }
  slice(key: 'exports'): Pick<ExportsStore, 'state' | 'publish'>
  change: ChangeHost
  notify(text: string, params?: Record<string, string | number>): void
  controller: BlobExporter
  pipeline: { persist_project(project: Project): Promise<boolean> }
  room(key: 'usage'): UsageTracker
}

export const exportsRoom = {
  key: 'exports' as const,
  initial: IDLE_EXPORTS,
  create: (core: ExportsCore) => {
    const { deps, state, change } = core
    return createExports({
      core: {
        ...core.slice('exports'),
        workspace: () => change.workspace(),
        language: () => state().preferences.language,
        plannerBusy: () => state().runs.busy,
        surfaceShown: () => export_surface_shown(state()),
        can_edit: change.can_edit,
        now: () => deps.now(),
        notify: (text, params) => core.notify(text, params),
        files: core.controller,
      },
      reports: deps.reports ?? null,
      persist_project: core.pipeline.persist_project,
      usage: core.room('usage'),
    })
  },
}
