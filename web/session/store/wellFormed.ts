// Pasted text can hold half of a surrogate pair. The host's readers refuse such text, and the stored copy
// would hold U+FFFD in its place anyway, so an edit keeps U+FFFD from the start: memory, history and the
// recovery copy then agree on what the user's text is.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g
// Without the global flag: a global pattern's test() would carry its position from one text to the next.
const HAS_LONE_SURROGATE = new RegExp(LONE_SURROGATE.source)

export function well_formed<T>(value: T): T {
  if (typeof value === 'string') return (HAS_LONE_SURROGATE.test(value) ? value.replace(LONE_SURROGATE, '\uFFFD') : value) as T
  if (Array.isArray(value)) {
    let changed = false
    const next = value.map((item) => {
      const fixed = well_formed(item)
      if (fixed !== item) changed = true
      return fixed
    })
    return (changed ? next : value) as T
  }
  if (value !== null && typeof value === 'object') {
    let changed = false
    const next: Record<string, unknown> = {}
    for (const [key, item] of Object.entries(value)) {
      const fixed = well_formed(item)
      if (fixed !== item) changed = true
      Object.defineProperty(next, key, { value: fixed, enumerable: true, writable: true, configurable: true })
    }
    return (changed ? next : value) as T
  }
  return value
}
