// Which connector draws each kind of the dialog register. Each feature's connector stays in its ui
// folder and reads the store itself; a kind whose row is `inPlace` is still drawn where it opens (the
// top bar's application panel, the cargo tab, the plan card, the start screen, the workspace file duties
// and the account area), not by the host.
import type { ComponentType } from 'react'
import type { DialogKind } from '../session/store/dialogs'
import { CompanyProfileConnector } from '../ui/company/CompanyProfileConnector'
import { DocumentImportConnector } from '../ui/ai/documentImport/DocumentImportConnector'
import { PalletsConnector } from '../ui/pallets/PalletsConnector'
import { SettingsDialogConnector } from '../ui/settings/SettingsDialogConnector'
import { FleetDialog } from './page/layoutPreviews'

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
  history: 'inPlace',
  about: 'inPlace',
  'cargo-form': 'inPlace',
  'cargo-order': 'inPlace',
  'cargo-import': 'inPlace',
  'cargo-actions': 'inPlace',
  'cargo-delete': 'inPlace',
  'cargo-templates': 'inPlace',
  'first-import': 'inPlace',
  position: 'inPlace',
  'scan-unit': 'inPlace',
  cloud: 'inPlace',
  'share-plan': 'inPlace',
  'personal-ai': 'inPlace',
  'workspace-file': 'inPlace',
}
