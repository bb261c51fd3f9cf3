// The page's file actions over the open and save flows: project files and exported tables.
import { useMemo } from 'react'
import type { ExportFile } from '../../../io/cargoCsv'
import type { Project } from '../../core/model'
import type { OperationOutcome } from '../../../platform/desktop_ui/outcomes'
import type { ImportOutcome } from '../shell/ProjectsPage'
import { usePlannerStore } from '../state/usePlanner'
import { NOT_AVAILABLE_YET } from '../root/texts'

export interface ProjectFiles {
  importProject(file: File): Promise<ImportOutcome>
  downloadProject(project: Project): void
  download(file: ExportFile): void
  /** Exports a file through the shell's save dialog; the outcome as the file operations report it. */
  exportFile(file: ExportFile): Promise<OperationOutcome>
}

export function useProjectFiles(): ProjectFiles {
  const store = usePlannerStore()
  return useMemo(
    () => ({
      importProject: async () => ({ ok: false, message: NOT_AVAILABLE_YET }),
      downloadProject: () => store.notify(NOT_AVAILABLE_YET),
      download: () => store.notify(NOT_AVAILABLE_YET),
      exportFile: async () => ({ status: 'error', code: 'unsupported' }) as OperationOutcome,
    }),
    [store],
  )
}
