// When the toolbar's actions are open, and the history button's label.
import type { Project } from '../../engine/core/model'
import type { Formats } from '../kit/measurements'
import type { ProjectFigures } from './projectFigures'
import { TOOLBAR } from './texts'

export interface ToolbarInput {
  project: Project
  figures: ProjectFigures
  canEdit: boolean
  busy: boolean
  current: boolean
  simple: boolean
}

export interface ToolbarRules {
  findTransportDisabled: boolean
  palletsDisabled: boolean
  buildDisabled: boolean
  improveDisabled: boolean
  /** Source text of the improve button for the experience. */
  improveLabel: string
}

export function toolbar_rules({ project, figures, canEdit, busy, current, simple }: ToolbarInput): ToolbarRules {
  const invalid = figures.messages.length > 0
  return {
    findTransportDisabled: !canEdit || busy || project.cargo.length === 0 || invalid,
    palletsDisabled: !project.cargo.some((row) => row.shape === 'box' && !row.pallet),
    buildDisabled: figures.units <= 0 || invalid,
    improveDisabled: !current || busy || !canEdit,
    improveLabel: simple ? TOOLBAR.improveSimple : TOOLBAR.improve,
  }
}

/** "Load history", then " · v" and the last entry's number when there is one. */
export function history_label(f: Formats, lastNumber: number | null): string {
  return lastNumber === null ? f.tr(TOOLBAR.history) : `${f.tr(TOOLBAR.history)} · v${lastNumber}`
}
