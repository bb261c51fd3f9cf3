// How deeply a JSON text nests, read without parsing it. Readers of outside JSON check this first:
// the checks and copies that walk a parsed value recurse, and a file nested a hundred thousand levels
// deep would otherwise end in the engine's own stack-overflow text instead of a damaged-file message.

/** The host's strict reader refuses deeper values too, so a file the page accepts can always be saved. */
export const MAX_JSON_NESTING = 128

/** Whether any array or object in the text opens more than `limit` levels deep; strings are skipped. */
export function json_nesting_exceeds(text: string, limit: number = MAX_JSON_NESTING): boolean {
  let depth = 0
  let inString = false
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i)
    if (inString) {
      if (c === 0x5c) i++ // a backslash escapes the next character, a quote included
      else if (c === 0x22) inString = false
    } else if (c === 0x22) {
      inString = true
    } else if (c === 0x7b || c === 0x5b) {
      if (++depth > limit) return true
    } else if (c === 0x7d || c === 0x5d) {
      depth--
    }
  }
  return false
}
