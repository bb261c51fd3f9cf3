// The clean-ups every committed workspace and project passes: catalogue identities of rows that are gone,
// catalogue references of rows that are gone, and unit-code bindings of units that no longer exist.
import { pruneCatalogReferences, type Project } from '../../engine/core'
import type { Workspace } from '../../engine/workspace/workspaceRecord'

export { pruneCatalogReferences as prune_catalog_references }

function ownMap<T>(entries: [string, T][]): Record<string, T> {
  const map: Record<string, T> = {}
  // defineProperty: an id such as "__proto__" must stay an own key, never reach the prototype.
  for (const [key, value] of entries) Object.defineProperty(map, key, { value, enumerable: true, writable: true, configurable: true })
  return map
}

/**
 * Keeps the identity entries that name a catalogue row and carry a code or a product id of their own; the
 * key goes when nothing remains and the object stays as it was when everything remains.
 */
export function prune_catalog_identity(workspace: Workspace): Workspace {
  const identity = workspace.catalogIdentity
  if (identity === undefined) return workspace
  const rowIds = new Set(workspace.catalog.map((row) => row.id))
  const all = Object.entries(identity)
  const kept = all.filter(([key, value]) => {
    if (!rowIds.has(key) || !value || typeof value !== 'object') return false
    const item = value as { productId?: unknown; codes?: unknown }
    return (Array.isArray(item.codes) && item.codes.length > 0) || (typeof item.productId === 'string' && item.productId !== key)
  })
  if (kept.length === all.length) return workspace
  const { catalogIdentity: _dropped, ...rest } = workspace
  return kept.length === 0 ? rest : { ...rest, catalogIdentity: ownMap(kept) }
}

const MAX_UNIT_INSTANCES = 2500

/** The unit ids of a project: row id, a colon and the instance number, for rows with a whole quantity. */
function unitIds(project: Project): Set<string> {
  const ids = new Set<string>()
  for (const row of project.cargo) {
    if (!Number.isInteger(row.quantity) || row.quantity < 1 || row.quantity > MAX_UNIT_INSTANCES) continue
    for (let n = 1; n <= row.quantity; n++) ids.add(`${row.id}:${n}`)
  }
  return ids
}

/** Bindings kept only for units of both the stored (when it is the same project) and the new project. */
export function prune_identifier_bindings(stored: Project, next: Project): Project {
  const record = next.unitIdentifiers
  if (record === undefined) return next
  const nextUnits = unitIds(next)
  const storedUnits = stored.id === next.id ? unitIds(stored) : null
  const bindings = record.bindings.filter((b) => nextUnits.has(b.unitId) && (storedUnits === null || storedUnits.has(b.unitId)))
  if (bindings.length === record.bindings.length) return next
  return { ...next, unitIdentifiers: { ...record, bindings } }
}
