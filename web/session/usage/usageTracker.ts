// Anonymous first-run milestones: the page hands a few allowed event names to a measurement hook the
// hosting page may install, and sends nothing else anywhere. Nothing is reported while the page was
// started from a link that carries sign-in or invitation data, or without the user's consent.

export const SENSITIVE_PARAMETERS: readonly string[] = [
  'load',
  'cloudAction',
  'cloudInvite',
  'setup',
  'invite',
  'token_hash',
  'access_token',
  'refresh_token',
  'provider_token',
  'provider_refresh_token',
  'id_token',
  'token_type',
  'code',
]

export const FIRST_CARGO_ADDED = 'first_cargo_added'
export const PDF_MILESTONES = ['first_pdf_under_1m', 'first_pdf_1_to_3m', 'first_pdf_3_to_10m', 'first_pdf_over_10m'] as const

export const ALLOWED_EVENTS: ReadonlySet<string> = new Set([
  'planner_open',
  'plan_calculated',
  'pdf_exported',
  'instruction_exported',
  'share_link_created',
  'signup',
  FIRST_CARGO_ADDED,
  ...PDF_MILESTONES,
])

/** The window hooks the tracker reads; all optional. */
export interface MeasurementHost {
  __stowraMeasure?: (name: string) => unknown
  __stowraMeasurementConsent?: () => unknown
  __stowraSensitiveBoot?: boolean
}

function parameterNames(part: string): string[] {
  const text = part.replace(/^[?#]/, '')
  // A fragment may hold a route before its own query ("#/invite?code=…"): read both forms.
  const query = text.includes('?') ? text.slice(text.indexOf('?') + 1) : text
  return [...new Set([...new URLSearchParams(text).keys(), ...new URLSearchParams(query).keys()])]
}

/** Whether the page address's query or fragment carries any parameter of a sign-in or invitation link. */
export function is_sensitive_boot(search: string, hash: string): boolean {
  const names = [...parameterNames(search), ...parameterNames(hash)]
  return names.some((name) => SENSITIVE_PARAMETERS.includes(name))
}

/** Sets `__stowraSensitiveBoot` once, at page start, from the address the page was opened with. */
export function mark_sensitive_boot(host: MeasurementHost, location: { readonly search: string; readonly hash: string }): void {
  host.__stowraSensitiveBoot = is_sensitive_boot(location.search, location.hash)
}

/** Hands an allowed event to the page's hook; true when the hook took it. */
export function emit_usage_event(host: MeasurementHost, name: string): boolean {
  if (host.__stowraSensitiveBoot === true) return false
  if (!ALLOWED_EVENTS.has(name)) return false
  const measure = host.__stowraMeasure
  if (typeof measure !== 'function') return false
  try {
    return measure(name) === true
  } catch {
    return false
  }
}

function consented(host: MeasurementHost): boolean {
  const ask = host.__stowraMeasurementConsent
  if (typeof ask !== 'function') return false
  try {
    return ask() === true
  } catch {
    return false
  }
}

/** The milestone for a first PDF `elapsed` ms after the tracker started; null for an unusable time. */
export function pdf_milestone(elapsed: number): (typeof PDF_MILESTONES)[number] | null {
  if (!Number.isFinite(elapsed) || elapsed < 0) return null
  if (elapsed < 60_000) return 'first_pdf_under_1m'
  if (elapsed < 180_000) return 'first_pdf_1_to_3m'
  if (elapsed < 600_000) return 'first_pdf_3_to_10m'
  return 'first_pdf_over_10m'
}

export interface UsageHandle {
  readonly projectId: string
  /** False once the tracker stopped or restarted, or consent was withdrawn. */
  readonly active: boolean
  /** A new cargo row or a non-empty table import was committed for the project. */
  cargoAdded(): void
  /** A loading plan or loading instructions PDF succeeded. */
  pdfSucceeded(): void
}

export interface UsageTracker {
  /** Starts tracking for a project; null without consent. Ends any earlier handle. */
  start(projectId: string): UsageHandle | null
  stop(): void
  /** The live handle, only while its project is the active one. */
  handle_for(activeProjectId: string): UsageHandle | null
  /** An ordinary event through the gate; true when it was sent. */
  emit(name: string): boolean
}

export interface UsageTrackerPorts {
  host: MeasurementHost
  /** Monotonic milliseconds. */
  now: () => number
}

export function createUsageTracker({ host, now }: UsageTrackerPorts): UsageTracker {
  // Per page load: a milestone the hook accepted is never sent again, whatever handle asks.
  const sent = new Set<string>()
  let live: { handle: UsageHandle; end: () => void } | null = null

  const send = (name: string) => {
    if (sent.has(name)) return
    if (emit_usage_event(host, name)) sent.add(name)
  }

  function start(projectId: string): UsageHandle | null {
    stop()
    if (!consented(host)) return null
    const startedAt = now()
    let active = true
    const end = () => {
      active = false
    }
    // Each use re-asks consent: a withdrawn answer ends the handle before anything is sent.
    const usable = () => {
      if (!active) return false
      if (!consented(host)) end()
      return active
    }
    const handle: UsageHandle = {
      projectId,
      get active() {
        return active
      },
      cargoAdded() {
        if (usable()) send(FIRST_CARGO_ADDED)
      },
      pdfSucceeded() {
        if (!usable()) return
        if (PDF_MILESTONES.some((m) => sent.has(m))) return
        const milestone = pdf_milestone(now() - startedAt)
        if (milestone === null) end()
        else send(milestone)
      },
    }
    live = { handle, end }
    return handle
  }

  function stop(): void {
    live?.end()
    live = null
  }

  return {
    start,
    stop,
    handle_for: (activeProjectId) => (live && live.handle.active && live.handle.projectId === activeProjectId ? live.handle : null),
    emit: (name) => emit_usage_event(host, name),
  }
}
