// The document import's room: the AI reading of a document into cargo rows, its review and the saved rows.
import type { LanguageCode, Project } from '../../engine/core/model'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import type { AiPorts } from '../aiKey/aiPorts'
import type { CatalogChange, ChangeHost } from '../shared/changeHost'
import type { DocumentImportDialog } from './dialogs'
import { createDocumentImport, INITIAL_DOCUMENT_IMPORT, type DocumentImportDeps } from './documentImportSession'

/** What the document import reads and asks of the store. */
export interface DocumentImportCore {
  deps: { ai?: AiPorts | null }
  state(): { preferences: { language: LanguageCode }; ai: { settings: PersonalAISettings } }
  slice(key: 'documentImport'): Pick<DocumentImportDeps, 'state' | 'publish'>
  subscribe(listener: () => void): () => void
  change: ChangeHost
  pipeline: { edit_project(patch: Partial<Project>, catalog?: CatalogChange): Promise<boolean> }
  room(key: 'calculation'): { calculate_plan(project: Project): void }
  view: { close_dialog_of(kind: 'document-import'): void; dialog_of(kind: 'document-import'): DocumentImportDialog | null }
  room(key: 'aiKey'): { configured(): boolean }
}

export const documentImportRoom = {
  key: 'documentImport' as const,
  initial: INITIAL_DOCUMENT_IMPORT,
  create: (core: DocumentImportCore) => {
    const { change, state, view } = core
    return createDocumentImport({
      ...core.slice('documentImport'),
      subscribe: core.subscribe,
      workspace: () => change.workspace(),
      workspaceEpoch: () => change.workspaceEpoch(),
      can_edit: change.can_edit,
      language: () => state().preferences.language,
      aiSettings: () => state().ai.settings,
      edit_project: core.pipeline.edit_project,
      calculate_plan: (project) => core.room('calculation').calculate_plan(project),
      notify: (text) => change.notify(text),
      keyConfigured: core.room('aiKey').configured,
      ports: core.deps.ai ?? null,
      dialog: { open: () => view.dialog_of('document-import') !== null, close: () => view.close_dialog_of('document-import') },
    })
  },
}
