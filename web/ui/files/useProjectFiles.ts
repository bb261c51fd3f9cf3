// The page's file actions over the open and save flows: project files and exported tables.
import { useMemo } from 'react'
import type { ExportFile } from '../../engine/io/cargoCsv'
import type { Project } from '../../engine/core/model'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { ImportOutcome } from '../projects/ProjectsPage'
import { useWorkspaceFileActions } from './WorkspaceFiles'

export interface ProjectFiles {
  importProject(file: File): Promise<ImportOutcome>
  downloadProject(project: Project): void
  /** Exports a file and shows the outcome's message, if it has one. */
  download(file: ExportFile): void
  /** Exports a file through the shell's save dialog; the outcome as the file operations report it. */
  exportFile(file: ExportFile): Promise<OperationOutcome>
}

export function useProjectFiles(): ProjectFiles {
  const files = useWorkspaceFileActions()
  return useMemo(
    () => ({
      importProject: (file) => files.importProjectFile(file),
      downloadProject: (project) => files.downloadProject(project),
      download: (file) => files.download(file),
      exportFile: (file) => files.exportFile(file),
    }),
    [files],
  )
}
