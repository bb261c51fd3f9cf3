// The one strict reader of RFC 3339 date-time texts. Engines disagree on what Date.parse accepts,
// so stored and received stamps are read only through this grammar.

export interface Rfc3339Instant {
  /** Milliseconds since 1970-01-01T00:00:00Z; fractions beyond milliseconds are cut off. */
  epochMs: number
  /** The text's offset from UTC in minutes (0 for "Z"). */
  offsetMinutes: number
}

// date-time = full-date "T" full-time; "t" and "z" are allowed as the grammar is case-insensitive.
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$/
const FULL_DATE = /^(\d{4})-(\d{2})-(\d{2})$/

function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28
  return [4, 6, 9, 11].includes(month) ? 30 : 31
}

function validDate(year: number, month: number, day: number): boolean {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month)
}

/** The instant of an RFC 3339 date-time, or null when the text is not one. */
export function parse_rfc3339(text: unknown): Rfc3339Instant | null {
  if (typeof text !== 'string') return null
  const m = DATE_TIME.exec(text)
  if (!m) return null
  const [year, month, day, hour, minute, second] = [m[1], m[2], m[3], m[4], m[5], m[6]].map(Number) as [number, number, number, number, number, number]
  if (!validDate(year, month, day) || hour > 23 || minute > 59 || second > 60) return null
  let offsetMinutes = 0
  if (!m[8]) {
    const offsetHour = Number(m[10])
    const offsetMinute = Number(m[11])
    if (offsetHour > 23 || offsetMinute > 59) return null
    offsetMinutes = (m[9] === '-' ? -1 : 1) * (offsetHour * 60 + offsetMinute)
  }
  const fraction = m[7] ? Number(m[7].slice(0, 3).padEnd(3, '0')) : 0
  const localMs = Date.UTC(year, month - 1, day, hour, minute, 0, 0)
  // Date.UTC maps years 0-99 onto 1900-1999; set the full year explicitly.
  const local = new Date(localMs)
  local.setUTCFullYear(year, month - 1, day)
  const epochMs = local.getTime() - offsetMinutes * 60_000 + second * 1000 + fraction
  if (second === 60) {
    // A leap second may only stand at the last minute of a UTC day.
    const utc = new Date(epochMs - 1000)
    if (utc.getUTCHours() !== 23 || utc.getUTCMinutes() !== 59) return null
  }
  return { epochMs, offsetMinutes }
}

export function is_rfc3339(text: unknown): text is string {
  return parse_rfc3339(text) !== null
}

/** An instant as an RFC 3339 UTC text with milliseconds, the form the planner writes. */
export function format_rfc3339_utc(epochMs: number): string {
  const text = new Date(epochMs).toISOString()
  if (!is_rfc3339(text)) throw new RangeError('instant outside the years 0000 to 9999')
  return text
}

/** A real calendar date written "YYYY-MM-DD". */
export function is_calendar_date(text: unknown): text is string {
  if (typeof text !== 'string') return false
  const m = FULL_DATE.exec(text)
  return m !== null && validDate(Number(m[1]), Number(m[2]), Number(m[3]))
}
