// Escaping of texts put into SVG or other markup: a cargo name such as "<Bolts & Nuts>" must show as
// written and never end or break the drawing it is part of.
const ENTITIES: Readonly<Record<string, string>> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }

export function escape_markup(text: string): string {
  // Control characters other than tab and line breaks are not allowed in XML at all.
  return text.replace(/[&<>"']/g, (c) => ENTITIES[c]!).replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F]/g, '')
}

/** A colour as "#rrggbb", or the fallback when it is anything else. */
export function safe_colour(value: unknown, fallback: string): string {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : fallback
}
