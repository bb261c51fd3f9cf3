// The external code bound to a unit, as "SSCC: …" or "Barcode: …"; nothing for a unit without one.
import type { Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { BADGE_KIND_NAMES } from './securingTexts'
import './securing.css'

export function UnitIdentifierBadge({ project, unitId }: { project: Project; unitId: string }) {
  const binding = project.unitIdentifiers?.bindings.find((b) => b.unitId === unitId)
  if (!binding) return null
  return (
    <span className="securing-badge">
      {t(BADGE_KIND_NAMES[binding.kind])}: <code className="securing-code">{binding.value}</code>
    </span>
  )
}
