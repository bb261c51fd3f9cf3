// The planner's whole state as one record: the projects, the catalogue, the stored plans and the records the
// workspace features keep beside them (layout history, company profile, catalogue identity).
import type { CargoRow, Plan, Project } from '../core'
import type { CatalogIdentity } from './catalogIdentity'
import type { CompanyProfile } from './companyProfile'
import type { LayoutHistory } from './history'

export interface Workspace {
  version: 1
  projects: Project[]
  activeId: string
  catalog: CargoRow[]
  plans: Record<string, Plan>
  histories?: Record<string, LayoutHistory>
  branding?: CompanyProfile
  catalogIdentity?: CatalogIdentity
}
