// Turns a scanned or typed text into a unit of the shown plan: one of the planner's own loading links for
// the displayed project version, or an external code bound to a unit. Scanning only selects a unit.

import { msg } from '../i18n/messages'
import { EXTERNAL_CODE_TOO_LONG, EXTERNAL_CODE_UNSAFE } from './messages'
import { find_unit_by_code, type ExternalIdentifierBindings } from './identifiers'
import { isSafeText } from './textRules'

export const SCAN_WRONG_VERSION = msg('Этот QR-код не относится к показанной версии проекта. Выберите нужный проект и рейс.')
export const SCAN_NOT_ASSIGNED = msg(
  'Этот код не назначен единице груза в показанной версии. Выберите единицу вручную или попросите планировщика проверить назначение.',
)
export const SCAN_ORPHAN = msg('Назначенная единица отсутствует в текущей схеме загрузки. Попросите планировщика проверить план.')
export const SCAN_AMBIGUOUS = msg('Этот код относится к нескольким единицам. Выберите единицу вручную и проверьте её этикетку.')

/** A scanned text longer than this is refused before anything else is read from it. */
export const MAX_SCAN_TEXT = 4096

const CLOUD_KEYS = ['cloudOrg', 'cloudRun', 'cloudUnit', 'cloudRevision'] as const
const LOCAL_KEYS = ['load', 'rev', 'unit', 'run'] as const
const APP_PATHS = new Set(['/app', '/app/'])

export interface ScanContext {
  /** The page's own origin. */
  origin: string
  /** "cloud" for a run of the cloud team; anything else is a local plan. */
  mode: string
  organizationId?: string | null
  runId?: string | null
  revisionId?: string | null
  projectId: string
  placements: readonly { unitId: string }[]
  identifiers?: ExternalIdentifierBindings
}

export type ScanResult = { status: 'found'; unitId: string; source: 'internal' | 'external' } | { status: 'invalid'; reason: string }

const refuse = (reason: string): ScanResult => ({ status: 'invalid', reason })

function absoluteUrl(text: string): URL | undefined {
  try {
    return new URL(text)
  } catch {
    return undefined
  }
}

// The program's page has a custom scheme, whose origin some engines report as opaque ("null"); its scheme
// and host then stand for it, so that the planner's own links resolve in every engine.
const originOf = (url: URL) => (url.origin !== 'null' ? url.origin : `${url.protocol}//${url.host}`)
const countOf = (url: URL, key: string) => url.searchParams.getAll(key).length
const equalPresent = (value: string | null, expected: string | null | undefined) => value !== null && value !== '' && value === expected

/** The unit a planner link names for this context, or undefined when the link is not for the shown version. */
function linkedUnit(text: string, url: URL, context: ScanContext): string | undefined {
  if (text.trim() !== text || originOf(url) !== context.origin || !APP_PATHS.has(url.pathname)) return undefined
  if (url.username !== '' || url.password !== '') return undefined
  const cloud = CLOUD_KEYS.some((k) => countOf(url, k) > 0)
  const local = LOCAL_KEYS.some((k) => countOf(url, k) > 0)
  if (cloud && local) return undefined
  if ([...CLOUD_KEYS, ...LOCAL_KEYS].some((k) => countOf(url, k) > 1)) return undefined
  const q = url.searchParams
  if (context.mode === 'cloud') {
    if (!cloud || !context.runId) return undefined
    if (!equalPresent(q.get('cloudOrg'), context.organizationId) || !equalPresent(q.get('cloudRun'), context.runId)) return undefined
    if (q.has('cloudRevision') && !equalPresent(q.get('cloudRevision'), context.revisionId)) return undefined
    return q.get('cloudUnit') ?? undefined
  }
  if (!local) return undefined
  if (!equalPresent(q.get('load'), context.projectId) || !equalPresent(q.get('rev'), context.revisionId)) return undefined
  if (q.has('run') && !equalPresent(q.get('run'), context.runId)) return undefined
  return q.get('unit') ?? undefined
}

export function resolve_scanned_code(input: string, context: ScanContext): ScanResult {
  // Scanners end a read with one line break.
  const text = input.replace(/(\r\n|\r|\n)$/, '')
  if (text.length > MAX_SCAN_TEXT) return refuse(EXTERNAL_CODE_TOO_LONG)
  if (!isSafeText(text)) return refuse(EXTERNAL_CODE_UNSAFE)

  const url = absoluteUrl(text)
  if (url && [...CLOUD_KEYS, ...LOCAL_KEYS].some((k) => url.searchParams.has(k))) {
    const unitId = linkedUnit(text, url, context)
    if (unitId === undefined || !context.placements.some((p) => p.unitId === unitId)) return refuse(SCAN_WRONG_VERSION)
    return { status: 'found', unitId, source: 'internal' }
  }

  const lookup = find_unit_by_code(text, context.identifiers, context.placements)
  switch (lookup.status) {
    case 'found':
      return { status: 'found', unitId: lookup.unitId, source: 'external' }
    case 'invalid':
      return refuse(lookup.reason)
    case 'not-found':
      return refuse(SCAN_NOT_ASSIGNED)
    case 'orphan':
      return refuse(SCAN_ORPHAN)
    case 'ambiguous':
      return refuse(SCAN_AMBIGUOUS)
  }
}
