// Which connector draws each kind of the dialog register. Each feature's connector stays in its ui
// folder and reads the store itself; a kind whose row is `inPlace` is still drawn where it opens, not by
// the host: the top bar's application panel is a popover anchored to its button.
import type { ComponentType } from 'react'
import type { DialogKind } from '../session/store/dialogs'
import { CargoDialogsConnector } from '../ui/cargo/CargoDialogsConnector'
import { FirstImportConnector } from '../ui/cargo/FirstImportConnector'
import { CloudAccountConnector } from '../ui/cloud/account/CloudAccountConnector'
import { SharePlanConnector } from '../ui/cloud/CloudConnector'
import { CompanyProfileConnector } from '../ui/company/CompanyProfileConnector'
import { ReplaceCopyConnector } from '../ui/files/ReplaceCopyConnector'
import { UnsavedChangesConnector } from '../ui/files/UnsavedChangesConnector'
import { WorkspaceFilePanels } from '../ui/files/WorkspaceFilePanels'
import { AssistantConnector } from '../ui/ai/assistant/AssistantConnector'
import { DocumentImportConnector } from '../ui/ai/documentImport/DocumentImportConnector'
import { PalletsConnector } from '../ui/pallets/PalletsConnector'
import { PositionDialogConnector } from '../ui/plan/PositionDialogConnector'
import { ScanUnitConnector } from '../ui/securing/ScanUnitConnector'
import { SettingsDialogConnector } from '../ui/settings/SettingsDialogConnector'
import { FleetDialog, HistoryDialog } from './plannerPage/layoutPreviews'

export type DialogEntry =
  | {
      connector: ComponentType
      /** Its figures follow the active project's unit system, as the planner page's do. */
      projectUnits?: boolean
    }
  | 'inPlace'

export const DIALOG_TABLE: { readonly [K in DialogKind]: DialogEntry } = {
  'project-settings': { connector: SettingsDialogConnector },
  'company-profile': { connector: CompanyProfileConnector, projectUnits: true },
  fleet: { connector: FleetDialog, projectUnits: true },
  pallets: { connector: PalletsConnector, projectUnits: true },
  'pallet-details': { connector: PalletsConnector, projectUnits: true },
  'document-import': { connector: DocumentImportConnector },
  history: { connector: HistoryDialog },
  about: 'inPlace',
  'cargo-form': { connector: CargoDialogsConnector },
  'cargo-order': { connector: CargoDialogsConnector },
  'cargo-import': { connector: CargoDialogsConnector },
  'cargo-actions': { connector: CargoDialogsConnector },
  'cargo-delete': { connector: CargoDialogsConnector },
  'cargo-templates': { connector: CargoDialogsConnector },
  'first-import': { connector: FirstImportConnector },
  position: { connector: PositionDialogConnector },
  'scan-unit': { connector: ScanUnitConnector },
  cloud: { connector: CloudAccountConnector },
  'share-plan': { connector: SharePlanConnector },
  'personal-ai': { connector: AssistantConnector },
  'workspace-file': { connector: WorkspaceFilePanels },
  'unsaved-changes': { connector: UnsavedChangesConnector },
  'replace-copy': { connector: ReplaceCopyConnector },
}
