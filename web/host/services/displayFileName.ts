// A file name or path shortened for display: the last part only, without invisible or
// direction-changing characters, at most 64 characters with the extension kept.
const INVISIBLE = /[\u0000-\u001F\u007F-\u009F\u200B-\u200F\u202A-\u202E\u2066-\u2069\uFEFF]/g
const MAX_LENGTH = 64
const MAX_EXTENSION = 14

export function displayFileName(nameOrPath: string | null | undefined): string | undefined {
  if (!nameOrPath) return undefined
  const last = nameOrPath.slice(Math.max(nameOrPath.lastIndexOf('/'), nameOrPath.lastIndexOf('\\')) + 1)
  const name = last.replace(INVISIBLE, '').trim()
  if (name === '' || name === '.' || name === '..') return undefined
  const chars = Array.from(name)
  if (chars.length <= MAX_LENGTH) return name
  const dot = name.lastIndexOf('.')
  const extension = dot > 0 && Array.from(name.slice(dot)).length <= MAX_EXTENSION ? Array.from(name.slice(dot)) : []
  return chars.slice(0, MAX_LENGTH - 1 - extension.length).join('') + '…' + extension.join('')
}
