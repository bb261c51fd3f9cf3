// What a proposal changes against the pair the user last accepted, as the lines the assistant shows, and the
// count of units that are new or stand differently.

import type { CargoRow, Equipment, Placement, Plan, Project } from '../core/model'
import { container_body } from '../core/records'
import * as T from './proposalTexts'

/** One change line: a source text with its values; `translated` names the values that are source texts too. */
export interface ChangeLine {
  text: string
  params: Record<string, string | number>
  translated?: string[]
}

export interface ProposalChanges {
  changes: ChangeLine[]
  changedUnits: number
}

type Pair = { project: Project; plan: Plan }

const ROW_FIELDS = [
  'length',
  'width',
  'height',
  'quantity',
  'weight',
  'floorOnly',
  'stackable',
  'rotation',
  'upright',
  'maxTopLoad',
  'unloadOrder',
  'note',
  'name',
  'cylinderKind',
] as const satisfies readonly (keyof CargoRow & keyof typeof T.FIELD_LABELS)[]

const SETTINGS = ['floorFirst', 'balanceCenter', 'strategy', 'distribution', 'loadingMode'] as const

/** A value as the change line writes it; source texts (unset, yes, no) are marked for translation. */
function written(value: unknown): { text: string; source: boolean } {
  if (value === null || value === undefined || value === '') return { text: T.VALUE_UNSET, source: true }
  if (value === true) return { text: T.VALUE_YES, source: true }
  if (value === false) return { text: T.VALUE_NO, source: true }
  return { text: String(value), source: false }
}

function fromTo(text: string, lead: Record<string, string | number>, leadTranslated: string[], before: unknown, after: unknown, first: number): ChangeLine {
  const a = written(before)
  const b = written(after)
  const params = { ...lead, [`p${first}`]: a.text, [`p${first + 1}`]: b.text }
  const translated = [...leadTranslated, ...(a.source ? [`p${first}`] : []), ...(b.source ? [`p${first + 1}`] : [])]
  return { text, params, translated }
}

function rowLines(before: Project, after: Project): ChangeLine[] {
  const lines: ChangeLine[] = []
  const now = new Map(after.cargo.map((r) => [r.id, r]))
  const then = new Map(before.cargo.map((r) => [r.id, r]))
  for (const row of before.cargo) if (!now.has(row.id)) lines.push({ text: T.CHANGE_ROW_REMOVED, params: { p0: row.name, p1: row.quantity } })
  for (const row of after.cargo) if (!then.has(row.id)) lines.push({ text: T.CHANGE_ROW_ADDED, params: { p0: row.name } })
  for (const row of after.cargo) {
    const old = then.get(row.id)
    if (!old) continue
    for (const field of ROW_FIELDS) {
      if (written(old[field]).text === written(row[field]).text) continue
      lines.push(fromTo(T.CHANGE_ROW_FIELD, { p0: row.name, p1: T.FIELD_LABELS[field] }, ['p1'], old[field], row[field], 2))
    }
  }
  return lines
}

/** A vehicle's equipment compared with count 1 and its keys sorted. */
function vehicleKey(body: Equipment): string {
  const record = { ...body, count: 1 } as Record<string, unknown>
  return JSON.stringify(record, Object.keys(record).sort())
}

function vehicleLines(before: Project, after: Project): ChangeLine[] {
  const lines: ChangeLine[] = []
  const count = Math.max(before.equipment.count, after.equipment.count)
  for (let i = 0; i < count; i++) {
    const a = i < before.equipment.count ? container_body(before, i) : undefined
    const b = i < after.equipment.count ? container_body(after, i) : undefined
    if (a && b && vehicleKey(a) === vehicleKey(b)) continue
    lines.push({ text: T.CHANGE_VEHICLE, params: { p0: i + 1, p1: a?.name ?? T.VEHICLE_NONE, p2: b?.name ?? T.VEHICLE_REMOVED }, translated: ['p1', 'p2'] })
  }
  return lines
}

function settingLines(before: Project, after: Project): ChangeLine[] {
  return SETTINGS.filter((key) => written(before[key]).text !== written(after[key]).text).map((key) =>
    fromTo(T.CHANGE_SETTING, { p0: T.SETTING_LABELS[key] }, ['p0'], before[key], after[key], 1),
  )
}

const pinnedIds = (project: Project) => new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
const sameSet = (a: ReadonlySet<string>, b: ReadonlySet<string>) => a.size === b.size && [...a].every((x) => b.has(x))

function standsDifferently(a: Placement, b: Placement): boolean {
  return (
    a.x !== b.x ||
    a.y !== b.y ||
    a.z !== b.z ||
    a.container !== b.container ||
    a.length !== b.length ||
    a.width !== b.width ||
    a.height !== b.height ||
    (a.orientationCode ?? '') !== (b.orientationCode ?? '') ||
    (a.cylinderAxis ?? 'z') !== (b.cylinderAxis ?? 'z')
  )
}

/** The change lines of `next` against `accepted`, in their fixed order. */
export function proposal_changes(accepted: Pair, next: Pair): ProposalChanges {
  const changes = [...rowLines(accepted.project, next.project), ...vehicleLines(accepted.project, next.project), ...settingLines(accepted.project, next.project)]
  const pinsBefore = pinnedIds(accepted.project)
  const pinsAfter = pinnedIds(next.project)
  if (!sameSet(pinsBefore, pinsAfter)) changes.push({ text: T.CHANGE_PINNED, params: { p0: pinsBefore.size, p1: pinsAfter.size } })
  const notesBefore = accepted.project.planningNotes ?? []
  const notesAfter = next.project.planningNotes ?? []
  for (const note of notesAfter) if (!notesBefore.includes(note)) changes.push({ text: T.CHANGE_NOTE_ADDED, params: { p0: note } })
  for (const note of notesBefore) if (!notesAfter.includes(note)) changes.push({ text: T.CHANGE_NOTE_REMOVED, params: { p0: note } })
  if (accepted.plan.placements.length !== next.plan.placements.length) {
    changes.push({ text: T.CHANGE_PLACED, params: { p0: accepted.plan.placements.length, p1: next.plan.placements.length } })
  }
  const old = new Map(accepted.plan.placements.map((p) => [p.unitId, p]))
  const changedUnits = next.plan.placements.filter((p) => {
    const was = old.get(p.unitId)
    return !was || standsDifferently(was, p)
  }).length
  if (changedUnits > 0) changes.push({ text: T.CHANGE_MOVED, params: { p0: changedUnits } })
  return { changes, changedUnits }
}

/** The line in the given translation: its text and every source-text value translated. */
export function change_line_text(line: ChangeLine, translate: (text: string, params?: Record<string, string | number>) => string): string {
  const params = { ...line.params }
  for (const key of line.translated ?? []) params[key] = translate(String(params[key]))
  return translate(line.text, params)
}
