// The one serialiser of workspace JSON. JSON.stringify writes an unpaired UTF-16 surrogate as a "\udXXX"
// escape, which is not Unicode and which the native side's JSON reader refuses; such a text could never be
// saved or recovered. Every workspace text is therefore written with each unpaired surrogate replaced by
// U+FFFD, so the page and the host always agree on what a file holds.

// An escape preceded by an even number of backslashes (an odd count would make it literal text).
// JSON.stringify writes paired surrogates as they are, so every escape in the surrogate range is a lone one.
const LONE_SURROGATE_ESCAPE = /(?<!\\)((?:\\\\)*)\\ud[89a-f][0-9a-f]{2}/g

export function compact_json(value: unknown): string {
  const text = JSON.stringify(value)
  return text.includes('\\ud') ? text.replace(LONE_SURROGATE_ESCAPE, '$1\\ufffd') : text
}

/** Bytes of the text in UTF-8, an unpaired surrogate counting as the three bytes of U+FFFD. */
export function utf8_length(text: string): number {
  let bytes = 0
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i)
    if (unit < 0x80) bytes += 1
    else if (unit < 0x800) bytes += 2
    else if (unit >= 0xd800 && unit <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4
      i++
    } else bytes += 3
  }
  return bytes
}

/** Whether the text takes more than `limit` bytes of UTF-8; decided from its length when that is enough. */
export function exceeds_utf8(text: string, limit: number): boolean {
  if (text.length > limit) return true
  if (text.length * 3 <= limit) return false
  return utf8_length(text) > limit
}
