// The page's file exchanges outside the workspace file itself: a project file read in or written out, and
// finished files (cargo tables, reports, cloud copies) exported through the workspace controller's file port.
import { useMemo } from 'react'
import type { Project } from '../../engine/core/model'
import type { ExportFile } from '../../engine/io/cargoCsv'
import type { OperationOutcome } from '../../host/services/outcomes'
import { export_file } from '../../session/files/exportOutcome'
import type { ImportOutcome } from '../../session/store/projects'
import type { PlannerStore } from '../../session/store/store'
import { usePlannerStore } from './usePlanner'

export type { ImportOutcome } from '../../session/store/projects'

export interface ProjectFiles {
  /** Reads a project file and adds it as a new project; refuses when the workspace changed meanwhile. */
  importProject(file: File): Promise<ImportOutcome>
  /** Exports the project with its plan and history and shows the outcome's notice, if it has one. */
  downloadProject(project: Project): void
  /** Exports a file and shows the outcome's message, if it has one. */
  download(file: ExportFile): void
  /** Exports a file through the shell's save dialog; the outcome as the file operations report it. */
  exportFile(file: ExportFile): Promise<OperationOutcome>
}

/** Every export, a project's or a finished file's, goes through the exports' one outcome and one notice. */
function project_files(store: PlannerStore): ProjectFiles {
  return {
    importProject: (file) => store.import_project(file),
    downloadProject: (project) => void store.exports.export_project(project),
    download: (file) => void store.exports.export_file(file),
    exportFile: (file) => store.recovery.export_file(file),
  }
}

export function useProjectFiles(): ProjectFiles {
  const store = usePlannerStore()
  return useMemo(() => project_files(store), [store])
}
